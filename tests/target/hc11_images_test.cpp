// The 68HC11 programs as built: their sizes and fixed offsets, the talker's position
// independence, and morva-asm's listings checked instruction by instruction against
// binutils' disassembler.
#include "target/hc11_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace morva {
namespace {

TEST(Hc11Images, FitTheirPlaces) {
  EXPECT_LE(TalkerImage().size(), kTalkerPageBytes);  // below the user area at $B700
  EXPECT_LE(EepromLoaderImage().size(), 239u);
  EXPECT_LE(EepromWriterImage().size(), size_t{kLoadAreaEnd - kLoadArea + 1});
  EXPECT_EQ(RamClearImage().size(), 11u);
  EXPECT_LE(MemoryReaderImage().size(), size_t{kLoadAreaEnd - kLoadArea + 1});
  // The RAM writer leaves room behind it for the bytes it copies.
  EXPECT_LE(RamWriterImage().size() + 64, size_t{kLoadAreaEnd - kLoadArea + 1});
  EXPECT_LE(TalkerInstallerImage().size(), size_t{kLoadAreaEnd - kLoadArea + 1});
  EXPECT_LE(MemoryWriterImage().size(), size_t{kLoadAreaEnd - kLoadArea + 1});
  // Resident while the program runs, which it starts itself: no "I" command uses the
  // count byte and the execute buffer meanwhile, so the whole load area is its own.
  EXPECT_LE(GoRoutineImage().size(), size_t{kGoRoutineEnd - kLoadArea + 1});
}

TEST(Hc11Images, TheGoRoutineReturnsToTheTalkersStopEntry) {
  auto go = GoRoutineImage();
  ASSERT_GE(go.size(), 3u);
  // It ends with JMP page:STOPOUT; the entry rebuilds nothing, it sends (TSX, LDAB #9).
  EXPECT_EQ(go[go.size() - 3], 0x7E);
  EXPECT_EQ(go[go.size() - 1], kTalkerStopEntry);
  EXPECT_EQ(go[go.size() - kGoRoutinePageFromEnd], 0x00);  // the page the PC writes
  auto talker = TalkerImage();
  ASSERT_LT(kTalkerStopEntry + 2u, talker.size());
  EXPECT_EQ(talker[kTalkerStopEntry], 0x30);
  EXPECT_EQ(talker[kTalkerStopEntry + 1], 0xC6);
  EXPECT_EQ(talker[kTalkerStopEntry + 2], 9);
}

// The go routine keeps its timer notes over its own start code, which has run by then:
// TCNT at the start with STD, TCNT and TFLG2 at the stop with STD and STAA, all direct.
TEST(Hc11Images, TheGoRoutinesTimerNotesLieOverItsStartCode) {
  const auto go = GoRoutineImage();
  const std::vector<uint8_t> image(go.begin(), go.end());
  const auto holds = [&](std::vector<uint8_t> bytes) {
    return std::search(image.begin(), image.end(), bytes.begin(), bytes.end()) != image.end();
  };
  const auto note = static_cast<uint8_t>(kGoTimerNotes);
  EXPECT_TRUE(holds({0xEC, 0x0E, 0xDD, note}));  // LDD TCNT-REGS,X; STD start
  EXPECT_TRUE(holds({0xFC, 0x10, 0x0E, 0xDD, static_cast<uint8_t>(note + 2), 0xB6, 0x10, 0x25, 0x97,
                     static_cast<uint8_t>(note + 4)}));  // LDD TCNT; STD; LDAA TFLG2; STAA
  EXPECT_EQ(kGoTimerNotes, kLoadArea);
  EXPECT_EQ(go[0], 0xCC);  // LDD #: its five bytes with the first STD have run at a stop
  EXPECT_EQ(go[3], 0xDD);
}

TEST(Hc11Images, TheRoutinesOperandsSitWhereThePcWritesThem) {
  auto reader = MemoryReaderImage();
  EXPECT_EQ(reader[kReaderAddressOffset - 2], 0x18);  // LDY #
  EXPECT_EQ(reader[kReaderAddressOffset - 1], 0xCE);
  EXPECT_EQ(reader[kReaderCountOffset - 1], 0xC6);  // LDAB #
  auto writer = RamWriterImage();
  EXPECT_EQ(writer[kRamWriterDestinationOffset - 1], 0xCE);  // LDX #
  EXPECT_EQ(writer[kRamWriterCountOffset - 1], 0xC6);        // LDAB #
  // The copy starts right behind the code (LDY # of the address after it).
  EXPECT_EQ(writer[3], 0x18);
  EXPECT_EQ(writer[5] << 8 | writer[6], kLoadArea + writer.size());
}

TEST(Hc11Images, TheTalkersReturnEntriesSitAtTheirOffsets) {
  auto talker = TalkerImage();
  // Both entries begin by pushing Y (prebyte $18, PSHY $3C).
  for (uint8_t entry : {kTalkerTakenEntry, kTalkerNextEntry}) {
    ASSERT_LT(entry + 1u, talker.size());
    EXPECT_EQ(talker[entry], 0x18);
    EXPECT_EQ(talker[entry + 1], 0x3C);
  }
}

// Runs a command and returns what it wrote to standard output.
std::string Output(const std::string& command) {
  std::string text;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return text;
  std::array<char, 4096> chunk;
  size_t got;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) > 0)
    text.append(chunk.data(), got);
  return text;
}

// Instruction start address -> its bytes, from "ADDR HEXBYTES ..." lines.
std::map<unsigned, std::string> ListingInstructions(const std::string& path) {
  std::map<unsigned, std::string> instructions;
  std::ifstream listing(path);
  std::string line;
  while (std::getline(listing, line)) {
    unsigned address = 0;
    char bytes[64] = {};
    if (line.size() > 5 && std::isxdigit(static_cast<unsigned char>(line[0])) &&
        std::sscanf(line.c_str(), "%4x %63s", &address, bytes) == 2) {
      std::string hex = bytes;
      for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      instructions[address] = hex;
    }
  }
  return instructions;
}

// The same from m68hc11-objdump's disassembly of the binary.
std::map<unsigned, std::string> DisassembledInstructions(const std::string& binary, unsigned base,
                                                         std::string* text) {
  std::map<unsigned, std::string> instructions;
  char command[512];
  std::snprintf(command, sizeof command,
                "m68hc11-objdump -D -b binary -m m68hc11 --adjust-vma=0x%x %s 2>/dev/null", base,
                binary.c_str());
  *text = Output(command);
  std::istringstream lines(*text);
  std::string line;
  while (std::getline(lines, line)) {
    unsigned address = 0;
    if (std::sscanf(line.c_str(), " %x:", &address) != 1 || line.find(":\t") == std::string::npos) {
      continue;
    }
    std::istringstream fields(line.substr(line.find(":\t") + 2));
    std::string hex, byte;
    while (fields >> byte && byte.size() == 2 &&
           std::isxdigit(static_cast<unsigned char>(byte[0])) &&
           std::isxdigit(static_cast<unsigned char>(byte[1]))) {
      hex += byte;
    }
    instructions[address] = hex;
  }
  return instructions;
}

struct Program {
  const char* name;
  unsigned base;
};

class Hc11Listings : public ::testing::TestWithParam<Program> {};

TEST_P(Hc11Listings, MatchTheDisassembler) {
  const char* build = std::getenv("MORVA_BUILD_DIR");
  if (build == nullptr) GTEST_SKIP() << "MORVA_BUILD_DIR is not set";
  std::string stem = std::string(build) + "/src/target/hc11/" + GetParam().name;
  if (!std::ifstream(stem + ".lst")) GTEST_SKIP() << "no morva-asm listing (built with binutils)";
  if (Output("command -v m68hc11-objdump").empty()) GTEST_SKIP() << "no m68hc11-objdump";
  std::string disassembly;
  auto listed = ListingInstructions(stem + ".lst");
  auto disassembled = DisassembledInstructions(stem + ".bin", GetParam().base, &disassembly);
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed, disassembled) << disassembly;
  EXPECT_EQ(disassembly.find("invalid"), std::string::npos) << disassembly;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Hc11Listings,
    ::testing::Values(Program{"talker", 0xB600}, Program{"eeprom_loader", 0x0000},
                      Program{"eeprom_writer", 0x0050}, Program{"ram_clear", 0x0050},
                      Program{"talker_installer", 0x0050}, Program{"memory_writer", 0x0050},
                      Program{"go_routine", 0x0050}, Program{"memory_reader", 0x0050},
                      Program{"ram_writer", 0x0050}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Hc11Images, TheTalkerNeverJumpsToItsOwnAddresses) {
  const char* build = std::getenv("MORVA_BUILD_DIR");
  if (build == nullptr) GTEST_SKIP() << "MORVA_BUILD_DIR is not set";
  std::string disassembly;
  auto instructions = DisassembledInstructions(std::string(build) + "/src/target/hc11/talker.bin",
                                               0xB600, &disassembly);
  ASSERT_FALSE(instructions.empty()) << "no m68hc11-objdump?";
  for (const auto& [address, hex] : instructions) {
    // JMP or JSR extended ($7E, $BD) into the talker's own page would tie it to $B600.
    if ((hex.rfind("7e", 0) == 0 || hex.rfind("bd", 0) == 0) && hex.size() == 6) {
      EXPECT_NE(hex.substr(2, 2), "b6") << std::hex << address;
    }
  }
}

}  // namespace
}  // namespace morva
