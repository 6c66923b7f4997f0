// The decoder checked against independent disassemblers: every opcode of every page
// has the length (and mnemonic) m68hc11-objdump gives, and the registers the simulator
// changes or depends on are those cstool lists for the instruction.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cpu_test_bus.h"
#include "instruction_set.h"
#include "support/objdump_listing.h"

namespace morva::sim {
namespace {

using morva::testing::Lower;
using morva::testing::Objdump;
using morva::testing::ObjdumpLine;
using morva::testing::RunCommand;
using morva::testing::ToolExists;

constexpr uint8_t kPrebytes[kPageCount] = {0x00, 0x18, 0x1A, 0xCD};
constexpr unsigned kStride = 8;  // each opcode gets 8 bytes: itself, then $01 fillers

// Returns the bytes of one opcode slot: [prebyte] opcode, then $01 operands and padding.
std::vector<uint8_t> Slot(unsigned page, unsigned opcode) {
  std::vector<uint8_t> bytes;
  if (page != 0) bytes.push_back(kPrebytes[page]);
  bytes.push_back(static_cast<uint8_t>(opcode));
  while (bytes.size() < kStride) bytes.push_back(0x01);
  return bytes;
}

TEST(OpcodeReference, every_opcode_has_the_length_objdump_gives) {
  if (!ToolExists("m68hc11-objdump")) GTEST_SKIP() << "m68hc11-objdump is not installed";
  std::vector<uint8_t> image;
  for (unsigned page = 0; page < kPageCount; ++page) {
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
      const std::vector<uint8_t> bytes = Slot(page, opcode);
      image.insert(image.end(), bytes.begin(), bytes.end());
    }
  }
  std::map<unsigned, ObjdumpLine> by_address = Objdump(image);
  ASSERT_GT(by_address.size(), 1000u) << "objdump output not understood";

  unsigned checked = 0;
  for (unsigned page = 0; page < kPageCount; ++page) {
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
      if (page == 0 && IsPrebyte(static_cast<uint8_t>(opcode))) continue;
      const unsigned address = (page * 256 + opcode) * kStride;
      ASSERT_TRUE(by_address.count(address)) << "no line at " << std::hex << address;
      const ObjdumpLine& theirs = by_address[address];
      const DecodeEntry& ours = Decode(static_cast<OpcodePage>(page), static_cast<uint8_t>(opcode));
      const std::string name = "page " + std::to_string(page) + " opcode " + std::to_string(opcode);
      if (ours.operation == Operation::kIllegal) {
        // objdump calls $00 "bgnd" (its 68HC12 name for the opcode TEST occupies).
        EXPECT_TRUE(theirs.mnemonic == ".byte" || (page == 0 && opcode == 0))
            << name << " is illegal here but objdump says " << theirs.mnemonic;
        continue;
      }
      EXPECT_EQ(theirs.length, ours.length) << name << " " << OpcodeTable[ours.row].mnemonic;
      EXPECT_EQ(theirs.mnemonic, Lower(OpcodeTable[ours.row].mnemonic)) << name;
      ++checked;
    }
  }
  EXPECT_EQ(checked, kDecodedOpcodeCount);
}

// The registers cstool names: a, b, d, x, y, s (stack pointer), cc.
enum RegisterBit : unsigned { kA = 1, kB = 2, kX = 4, kY = 8, kS = 16, kCc = 32 };

unsigned RegisterSet(const std::string& list) {
  unsigned set = 0;
  std::istringstream words(list);
  for (std::string word; words >> word;) {
    if (!word.empty() && word.back() == ',') word.pop_back();
    if (word == "a") set |= kA;
    if (word == "b") set |= kB;
    if (word == "d") set |= kA | kB;
    if (word == "x") set |= kX;
    if (word == "y") set |= kY;
    if (word == "s") set |= kS;
    if (word == "cc") set |= kCc;
  }
  return set;
}

// Returns the registers that differ between two states (PC left out).
unsigned Changed(const Registers& before, const Registers& after) {
  unsigned set = 0;
  if (before.a != after.a) set |= kA;
  if (before.b != after.b) set |= kB;
  if (before.x != after.x) set |= kX;
  if (before.y != after.y) set |= kY;
  if (before.sp != after.sp) set |= kS;
  if (before.ccr != after.ccr) set |= kCc;
  return set;
}

struct Outcome {
  Registers registers;
  std::vector<uint8_t> memory;
};

// Runs one instruction from $8000 with the given registers over pseudo-random memory.
Outcome Execute(const std::vector<uint8_t>& code, Registers registers, unsigned seed) {
  static std::map<unsigned, std::array<uint8_t, 0x10000>> images;
  if (images.count(seed) == 0) {
    std::mt19937 random(seed);
    for (uint8_t& byte : images[seed]) byte = static_cast<uint8_t>(random());
  }
  testing::FlatBus bus;
  bus.memory = images[seed];
  for (size_t i = 0; i < code.size(); ++i) bus.memory[0x8000 + i] = code[i];
  Cpu cpu;
  registers.pc = 0x8000;
  cpu.regs = registers;
  Step(cpu, bus);
  return {cpu.regs, std::vector<uint8_t>(bus.memory.begin(), bus.memory.end())};
}

TEST(OpcodeReference, registers_read_and_written_agree_with_cstool) {
  if (!ToolExists("cstool")) GTEST_SKIP() << "cstool is not installed";
  std::vector<std::vector<uint8_t>> instructions;
  std::string hex;
  for (const DecodedOpcode& opcode : kDecodedOpcodes) {
    std::vector<uint8_t> bytes;
    if (opcode.prebyte != 0) bytes.push_back(opcode.prebyte);
    bytes.push_back(opcode.opcode);
    while (bytes.size() < opcode.length) bytes.push_back(0x01);
    for (uint8_t value : bytes) {
      char text[4];
      std::snprintf(text, sizeof text, "%02x", value);
      hex += text;
    }
    instructions.push_back(bytes);
  }
  const std::string output = RunCommand("cstool -d m6811 " + hex + " 2>&1");
  // Each instruction's block starts with a line " <offset>  <bytes>  <mnemonic>".
  std::vector<std::pair<unsigned, unsigned>> lists;  // (reads, writes) per instruction
  std::vector<bool> has_lists;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const size_t first = line.find_first_not_of(' ');
    if (!line.empty() && line[0] != '\t' && first != std::string::npos &&
        std::isxdigit(static_cast<unsigned char>(line[first]))) {
      lists.emplace_back(0, 0);
      has_lists.push_back(false);
    } else if (!lists.empty() && line.find("reading from regs:") != std::string::npos) {
      lists.back().first = RegisterSet(line.substr(line.find(':') + 1));
      has_lists.back() = true;
    } else if (!lists.empty() && line.find("writing to regs:") != std::string::npos) {
      lists.back().second = RegisterSet(line.substr(line.find(':') + 1));
      has_lists.back() = true;
    }
  }
  ASSERT_EQ(lists.size(), instructions.size()) << "cstool output not understood";

  const unsigned kRegisters[] = {kA, kB, kX, kY, kS, kCc};
  unsigned compared = 0;
  for (size_t i = 0; i < instructions.size(); ++i) {
    if (!has_lists[i]) continue;
    const auto [reads, writes] = lists[i];
    const char* name = OpcodeTable[kDecodedOpcodes[i].row].mnemonic;
    for (unsigned seed = 1; seed <= 8; ++seed) {
      std::mt19937 random(seed * 7919);
      Registers start{static_cast<uint8_t>(random()),           static_cast<uint8_t>(random()),
                      static_cast<uint16_t>(random()),          static_cast<uint16_t>(random()),
                      static_cast<uint16_t>(random() | 0x0100), 0,
                      static_cast<uint8_t>(random() & 0xAF)};  // S, I, X clear
      const Outcome base = Execute(instructions[i], start, seed);
      // Whatever the simulator changes, cstool must list as written.
      EXPECT_EQ(Changed(start, base.registers) & ~writes, 0u)
          << name << " changes registers cstool does not list as written";
      // A register cstool does not list as read must not affect anything else.
      for (unsigned bit : kRegisters) {
        if ((reads & bit) != 0) continue;
        Registers other = start;
        if (bit == kA) other.a ^= 0x5A;
        if (bit == kB) other.b ^= 0x5A;
        if (bit == kX) other.x ^= 0x5A5A;
        if (bit == kY) other.y ^= 0x5A5A;
        if (bit == kS) other.sp ^= 0x1010;
        if (bit == kCc) other.ccr ^= 0x0F;
        const Outcome varied = Execute(instructions[i], other, seed);
        Registers expected = varied.registers;
        // Put the varied register back so only its influence on the others shows.
        if (bit == kA) expected.a = base.registers.a;
        if (bit == kB) expected.b = base.registers.b;
        if (bit == kX) expected.x = base.registers.x;
        if (bit == kY) expected.y = base.registers.y;
        if (bit == kS) expected.sp = base.registers.sp;
        if (bit == kCc) expected.ccr = base.registers.ccr;
        const bool untouched_by_write = (writes & bit) == 0;
        if (untouched_by_write) {
          EXPECT_EQ(expected, base.registers) << name << " depends on register bit " << bit;
        }
      }
    }
    ++compared;
  }
  EXPECT_GT(compared, 250u);
}

}  // namespace
}  // namespace morva::sim
