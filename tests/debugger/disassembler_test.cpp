// The disassembler against an independent one: every opcode of the table, with operands
// that differ from opcode to opcode, gives the mnemonic, length and operand values that
// m68hc11-objdump gives; every byte pair that is no instruction becomes an FCB. Then the
// texts themselves and the edges: cut-off instructions, an empty span, wrapping targets.
#include "debugger/disassembler.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/objdump_listing.h"

namespace morva {
namespace {

using testing::Lower;
using testing::Objdump;
using testing::ObjdumpLine;
using testing::ToolExists;

constexpr unsigned kStride = 8;    // each opcode gets 8 bytes: itself, operands, $01 fillers
constexpr unsigned kLead = 0x100;  // NOPs first, so that backward branches stay above 0
constexpr uint8_t kNop = 0x01;

// Brings an operand text to one form: lower case, no blanks and no direct-page star,
// every number as "#"-flag plus its value in decimal, fields separated by ",".
std::string Canonical(std::string text) {
  text = Lower(text);
  std::string cleaned;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ' || text[i] == '*') continue;
    if (text.compare(i, 4, "0x0x") == 0) ++i, ++i;  // objdump's doubled prefix on targets
    cleaned += text[i];
  }
  std::string result;
  std::istringstream fields(cleaned);
  for (std::string field; std::getline(fields, field, ',');) {
    if (!result.empty()) result += ',';
    std::string prefix;
    if (!field.empty() && field[0] == '#') prefix = "#", field.erase(0, 1);
    if (field.rfind("0x", 0) == 0)
      field.erase(0, 2);
    else if (!field.empty() && field[0] == '$')
      field.erase(0, 1);
    else {
      result += prefix + field;  // a register name
      continue;
    }
    result += prefix + std::to_string(std::strtoul(field.c_str(), nullptr, 16));
  }
  return result;
}

bool IsDirectMode(OperandMode mode) {
  return mode == OperandMode::kDirect || mode == OperandMode::kBitDirect ||
         mode == OperandMode::kBitBranchDirect;
}

TEST(Disassembler, every_opcode_reads_as_objdump_reads_it) {
  if (!ToolExists("m68hc11-objdump")) GTEST_SKIP() << "m68hc11-objdump is not installed";
  std::vector<uint8_t> image(kLead, kNop);
  for (size_t index = 0; index < kDecodedOpcodeCount; ++index) {
    const DecodedOpcode& opcode = kDecodedOpcodes[index];
    std::vector<uint8_t> slot;
    if (opcode.prebyte != 0) slot.push_back(opcode.prebyte);
    slot.push_back(opcode.opcode);
    // Operands that change from opcode to opcode, forward and backward offsets included.
    for (unsigned i = 0; slot.size() < opcode.length; ++i)
      slot.push_back(static_cast<uint8_t>(index * 37 + i * 101 + 3));
    slot.resize(kStride, kNop);
    image.insert(image.end(), slot.begin(), slot.end());
  }
  const std::map<unsigned, ObjdumpLine> theirs = Objdump(image);
  ASSERT_GT(theirs.size(), kDecodedOpcodeCount) << "objdump output not understood";

  for (size_t index = 0; index < kDecodedOpcodeCount; ++index) {
    const unsigned address = kLead + static_cast<unsigned>(index) * kStride;
    const DisassembledInstruction ours = Disassemble(
        static_cast<uint16_t>(address), std::span<const uint8_t>(image).subspan(address, kStride));
    const std::string name = OpcodeTable[kDecodedOpcodes[index].row].mnemonic;
    ASSERT_TRUE(theirs.count(address)) << "objdump has no line at " << address << " " << name;
    const ObjdumpLine& line = theirs.at(address);
    ASSERT_NE(ours.opcode, nullptr) << name;
    EXPECT_EQ(ours.opcode, &kDecodedOpcodes[index]) << name;
    EXPECT_EQ(ours.length, line.length) << name;
    const std::string text_mnemonic = ours.text.substr(0, ours.text.find(' '));
    EXPECT_EQ(Lower(text_mnemonic), line.mnemonic) << name;
    const std::string operand =
        ours.text.size() > 6 && ours.text.find(' ') != std::string::npos ? ours.text.substr(6) : "";
    EXPECT_EQ(Canonical(operand), Canonical(line.operand))
        << name << ": ours \"" << ours.text << "\", objdump \"" << line.operand << "\"";
    EXPECT_EQ(IsDirectMode(ours.opcode->mode), line.operand.find('*') != std::string::npos)
        << name << " " << line.operand;
  }
}

TEST(Disassembler, every_byte_pair_that_is_no_instruction_becomes_one_fcb_byte) {
  if (!ToolExists("m68hc11-objdump")) GTEST_SKIP() << "m68hc11-objdump is not installed";
  constexpr uint8_t kPrebytes[] = {0x00, 0x18, 0x1A, 0xCD};
  std::vector<uint8_t> image;
  std::vector<std::vector<uint8_t>> cases;
  for (uint8_t prebyte : kPrebytes) {
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
      if (prebyte == 0 && IsPrebyte(static_cast<uint8_t>(opcode))) continue;
      if (FindDecodedOpcode(prebyte, static_cast<uint8_t>(opcode)) != nullptr) continue;
      std::vector<uint8_t> slot;
      if (prebyte != 0) slot.push_back(prebyte);
      slot.push_back(static_cast<uint8_t>(opcode));
      cases.push_back(slot);
      slot.resize(kStride, kNop);
      image.insert(image.end(), slot.begin(), slot.end());
    }
  }
  ASSERT_GT(cases.size(), 500u);
  const std::map<unsigned, ObjdumpLine> theirs = Objdump(image);
  for (size_t i = 0; i < cases.size(); ++i) {
    const unsigned address = static_cast<unsigned>(i) * kStride;
    const DisassembledInstruction ours = Disassemble(
        static_cast<uint16_t>(address), std::span<const uint8_t>(image).subspan(address, kStride));
    char expected[16];
    std::snprintf(expected, sizeof expected, "FCB   $%02X", cases[i][0]);
    EXPECT_EQ(ours.opcode, nullptr);
    EXPECT_EQ(ours.length, 1u);
    EXPECT_EQ(ours.text, expected);
    ASSERT_TRUE(theirs.count(address));
    // objdump calls $00 "bgnd" (its 68HC12 name for the opcode TEST occupies).
    const bool test_opcode = cases[i].size() == 1 && cases[i][0] == 0x00;
    EXPECT_TRUE(theirs.at(address).mnemonic == ".byte" || test_opcode)
        << "bytes at " << address << " objdump says " << theirs.at(address).mnemonic;
  }
}

struct TextCase {
  uint16_t address;
  std::vector<uint8_t> bytes;
  const char* text;
  unsigned length;
};

TEST(Disassembler, texts_are_in_the_assemblers_syntax) {
  const TextCase cases[] = {
      {0xB600, {0x1E, 0x2E, 0x20, 0xFC}, "BRSET $2E,X,#$20,$B600", 4},
      {0x0010, {0x18, 0x1F, 0x05, 0x80, 0x10}, "BRCLR $05,Y,#$80,$0025", 5},
      {0x0000, {0x14, 0x04, 0x01}, "BSET  $04,#$01", 3},
      {0xC000, {0x86, 0x0D}, "LDAA  #$0D", 2},
      {0xC000, {0xCE, 0x10, 0x00}, "LDX   #$1000", 3},
      {0xC000, {0xB7, 0x00, 0x12}, "STAA  $0012", 3},  // extended stays four digits
      {0xC000, {0x97, 0x12}, "STAA  $12", 2},
      {0xC000, {0xCD, 0xEE, 0x7F}, "LDX   $7F,Y", 3},
      {0xC000, {0x18, 0x08}, "INY", 2},
      {0xC000, {0x3F}, "SWI", 1},
      {0xFFFE, {0x20, 0x01}, "BRA   $0001", 2},  // the target wraps past $FFFF
      {0x0000, {0x20, 0xFD}, "BRA   $FFFF", 2},  // and back below $0000
      {0xC000, {0xB6, 0x12}, "FCB   $B6", 1},    // cut off by the end of the bytes
      {0xC000, {0x18}, "FCB   $18", 1},          // a prebyte alone
      {0xC000, {0x18, 0x86, 0x01}, "FCB   $18", 1},
  };
  for (const TextCase& c : cases) {
    const DisassembledInstruction result = Disassemble(c.address, c.bytes);
    EXPECT_EQ(result.text, c.text);
    EXPECT_EQ(result.length, c.length) << c.text;
    EXPECT_EQ(result.address, c.address);
  }
  const DisassembledInstruction empty = Disassemble(0x1234, {});
  EXPECT_EQ(empty.length, 0u);
  EXPECT_EQ(empty.opcode, nullptr);
}

}  // namespace
}  // namespace morva
