// The whole OpcodeTable against an independent assembler: every mnemonic in every mode
// it accepts is assembled by MORVA and by m68hc11-as (binutils), and the instruction
// bytes and lengths that m68hc11-objdump reports must be MORVA's.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "assembler_fixture.h"

namespace morva {
namespace {

namespace fs = std::filesystem;

// Compares the opcode table with independent references. The first test turns each row and mode
// into one instruction for MORVA and one for the GNU assembler, runs both, and compares the bytes
// from the MORVA listing with those from the objdump text. The lists are matched by position, so
// each instruction has to yield exactly one entry in the names, the listing and the disassembly.
// The second test needs no other program and checks that the decoder leads from an opcode back to
// a row with the same fields.
struct OperandSyntax {
  const char* morva;
  const char* gnu;
};

// The operand of one mode in both syntaxes; branches target their own instruction.
OperandSyntax OperandFor(OperandMode mode) {
  switch (mode) {
    case OperandMode::kInherent:
      return {"", ""};
    case OperandMode::kImmediate8:
      return {"#$12", "#0x12"};
    case OperandMode::kImmediate16:
      return {"#$1234", "#0x1234"};
    case OperandMode::kDirect:
      return {"$12", "*0x12"};
    case OperandMode::kExtended:
      return {"$1234", "0x1234"};
    case OperandMode::kIndexedX:
      return {"$12,X", "0x12,x"};
    case OperandMode::kIndexedY:
      return {"$12,Y", "0x12,y"};
    // The star is the address of the instruction itself. In the GNU source 1b means the nearest
    // label 1 before this point, which is the one written in front of the same instruction.
    case OperandMode::kRelative:
      return {"*", "1b"};
    case OperandMode::kBitDirect:
      return {"$12,#$34", "*0x12 #0x34"};
    case OperandMode::kBitIndexedX:
      return {"$12,X,#$34", "0x12,x #0x34"};
    case OperandMode::kBitIndexedY:
      return {"$12,Y,#$34", "0x12,y #0x34"};
    case OperandMode::kBitBranchDirect:
      return {"$12,#$34,*", "*0x12 #0x34 1b"};
    case OperandMode::kBitBranchIndexedX:
      return {"$12,X,#$34,*", "0x12,x #0x34 1b"};
    case OperandMode::kBitBranchIndexedY:
      return {"$12,Y,#$34,*", "0x12,y #0x34 1b"};
  }
  return {"", ""};
}

std::string Lower(std::string text) {
  for (char& character : text)
    character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
  return text;
}

bool ToolAvailable(const char* tool) {
  // The shell's command -v exits with 0 only when it finds the tool, and std::system then returns
  // 0.
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Returns the bytes of each instruction that m68hc11-objdump disassembles, as
// upper-case hexadecimal without blanks.
std::vector<std::string> DisassembledInstructions(const fs::path& dump) {
  std::ifstream file(dump);
  std::vector<std::string> instructions;
  std::string line;
  while (std::getline(file, line)) {
    // "   4:\t89 12       \tadca\t#0x12"; long instructions continue on a line
    // holding only an address and bytes.
    const size_t first_tab = line.find('\t');
    // Only lines with a colon before their first tab hold code. Without a colon find gives npos,
    // which is greater than any tab position, so headings are skipped too.
    if (first_tab == std::string::npos || line.find(':') > first_tab) continue;
    const size_t second_tab = line.find('\t', first_tab + 1);
    std::string bytes =
        line.substr(first_tab + 1, second_tab == std::string::npos ? std::string::npos
                                                                   : second_tab - first_tab - 1);
    std::string hex;
    for (char character : bytes)
      if (character != ' ')
        hex += static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    // A line without text behind its bytes continues the instruction above it. Its bytes are
    // appended there, since an entry of its own would shift all later comparisons by one.
    const bool continuation =
        second_tab == std::string::npos || line.substr(second_tab + 1).empty();
    if (continuation && !instructions.empty())
      instructions.back() += hex;
    else
      instructions.push_back(hex);
  }
  return instructions;
}

TEST_F(AssemblerTest, every_mnemonic_and_mode_matches_m68hc11_as) {
  if (!ToolAvailable("m68hc11-as") || !ToolAvailable("m68hc11-objdump"))
    GTEST_SKIP() << "binutils-m68hc1x is not installed";
  const fs::path directory =
      fs::temp_directory_path() / ("morva_crosscheck_" + std::to_string(::getpid()));
  fs::create_directories(directory);

  std::string morva_source = " ORG $1000\n";
  std::string gnu_source;
  std::vector<std::string> names;
  for (const OpcodeRow& row : OpcodeTable) {
    for (unsigned position = 0; position < FieldCount(row); ++position) {
      const OperandSyntax operand = OperandFor(FieldMode(row, position));
      morva_source += std::string(" ") + row.mnemonic + " " + operand.morva + "\n";
      // The other assembler does not know JHP, which is JMP.
      const std::string gnu_mnemonic =
          std::string_view(row.mnemonic) == "JHP" ? "jmp" : Lower(row.mnemonic);
      gnu_source += "1: " + gnu_mnemonic + " " + operand.gnu + "\n";
      // The name is added in the same step as the two source lines, so index i means the same
      // instruction in every list.
      names.push_back(std::string(row.mnemonic) + " " + operand.morva);
    }
  }
  std::ofstream(directory / "all.s") << gnu_source;
  const std::string command = "cd " + directory.string() +
                              " && m68hc11-as -S --strict-direct-mode all.s -o all.o"
                              " && m68hc11-objdump -d all.o > all.dump";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::vector<std::string> reference = DisassembledInstructions(directory / "all.dump");

  // One line for every mnemonic and mode makes a long listing, so the state is given a larger
  // listing size before it assembles.
  state_.own_listing_size = 100000;
  ASSERT_GT(Assemble(morva_source), 0);
  ASSERT_EQ(Errors(), "");
  std::vector<std::string> ours;
  for (const std::string& line : ListingLines()) {
    // The ORG line produces no code and is listed as an empty line.
    if (line.empty()) continue;
    // Four address digits and a blank come before the bytes: "1000 8612" becomes "8612".
    std::string bytes = line.substr(5);
    // The last line carries the end mark of the listing, which is not part of the bytes.
    if (bytes.size() >= 5 && bytes.substr(bytes.size() - 5) == "<NUL>")
      bytes.resize(bytes.size() - 5);
    ours.push_back(bytes);
  }
  // Both sizes are asserted first, because the loop below indexes all three lists with the same i.
  ASSERT_EQ(ours.size(), names.size());
  ASSERT_EQ(reference.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(ours[i], reference[i]) << names[i];
  fs::remove_all(directory);
}

TEST(OpcodeTable, decoder_view_agrees_with_the_rows) {
  // Every opcode decodes back to a row of the same mnemonic or one of its synonyms.
  for (const OpcodeRow& row : OpcodeTable) {
    for (unsigned position = 0; position < FieldCount(row); ++position) {
      const OpcodeField& field = row.fields[position];
      // A field with a second byte is a two-byte opcode, whose first byte is the prebyte.
      // Otherwise the first byte is the opcode and the prebyte is 0.
      const uint8_t prebyte = field.second != 0 ? field.first : 0;
      const uint8_t opcode = field.second != 0 ? field.second : field.first;
      const DecodedOpcode* decoded = FindDecodedOpcode(prebyte, opcode);
      ASSERT_NE(decoded, nullptr) << row.mnemonic;
      EXPECT_EQ(decoded->mode, FieldMode(row, position)) << row.mnemonic;
      const OpcodeRow& decoded_row = OpcodeTable[decoded->row];
      // The fields are compared, not the row numbers: synonyms share their opcodes, and the
      // decoder can return only one of their rows.
      EXPECT_EQ(std::memcmp(decoded_row.fields, row.fields, sizeof row.fields), 0) << row.mnemonic;
    }
  }
  EXPECT_EQ(FindDecodedOpcode(0x00, 0x00), nullptr);  // TEST has no row
  EXPECT_EQ(FindDecodedOpcode(0x18, 0x86), nullptr);
  EXPECT_EQ(FindOpcodeRow("JHP"), FindOpcodeRow("INY") + 1);
  // JHP has the same opcode, $7E, and the decoder has to answer with JMP.
  EXPECT_EQ(FindDecodedOpcode(0x00, 0x7E)->row, FindOpcodeRow("JMP"));
}

}  // namespace
}  // namespace morva
