// The help file's topics: every mnemonic of the instruction table and every directive
// has a topic that F1 finds, and each mnemonic topic lists the table's opcodes.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "assembler/opcode_table.h"
#include "help/help_viewer.h"

namespace morva {
namespace {

const char* const kDirectives[] = {"P68H11", "RMB", "ORG",   "EQU", "END", "FDB",  "FCB",
                                   "FCC",    "FDD", "BYTES", "LIB", "OPT", "LIST", "NOLIST"};

std::vector<uint8_t> ReadHelpFile() {
  std::vector<uint8_t> text;
  FILE* file = fopen(MORVA_SOURCE_DIR "/data/HELPFILE.H11", "rb");
  if (file == nullptr) return text;
  int c;
  while ((c = fgetc(file)) != EOF) text.push_back(static_cast<uint8_t>(c));
  fclose(file);
  text.push_back(0);
  return text;
}

std::vector<std::string> Lines(const std::vector<uint8_t>& text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '\n') {
      lines.emplace_back();
    } else if (text[i] != '\r') {
      lines.back().push_back(static_cast<char>(text[i]));
    }
  }
  return lines;
}

// The topic line F1 opens for the word written in lower case in a source line.
std::string TopicLineFor(const std::vector<uint8_t>& help, const std::string& word) {
  std::string lower;
  for (char c : word)
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  std::string source = std::string("\0\n", 2) + "\t" + lower + " 1\r\n";
  std::string key = HelpTopicKey(reinterpret_cast<const uint8_t*>(source.data()), 4);
  int line = FindHelpTopicLine(help, key);
  if (line == 0) return "";
  return Lines(help)[static_cast<size_t>(line - 1)];
}

TEST(HelpFile, FitsOneBlockAndItsLinesFitTheWindow) {
  std::vector<uint8_t> help = ReadHelpFile();
  ASSERT_FALSE(help.empty());
  EXPECT_LE(help.size() - 1, kHelpTextMax);
  for (const std::string& line : Lines(help)) EXPECT_LE(line.size(), 56u) << line;
}

TEST(HelpFile, EveryMnemonicHasATopicThatF1Finds) {
  std::vector<uint8_t> help = ReadHelpFile();
  for (const OpcodeRow& row : OpcodeTable) {
    const std::string mnemonic = row.mnemonic;
    EXPECT_EQ(TopicLineFor(help, mnemonic).substr(0, mnemonic.size() + 1), mnemonic + " ")
        << mnemonic;
  }
}

TEST(HelpFile, EveryDirectiveHasATopicThatF1Finds) {
  std::vector<uint8_t> help = ReadHelpFile();
  for (const std::string directive : kDirectives) {
    EXPECT_EQ(TopicLineFor(help, directive).substr(0, directive.size() + 1), directive + " ")
        << directive;
  }
}

// The captions of the debugger screen's panels, each the topic that says what it shows.
TEST(HelpFile, EveryPanelCaptionHasATopic) {
  std::vector<uint8_t> help = ReadHelpFile();
  for (const std::string caption :
       {"PC", "SP", "CYCLES", "TAKTE", "REGISTER", "RAM", "MEMORY", "SPEICHER"}) {
    EXPECT_EQ(TopicLineFor(help, caption).substr(0, caption.size() + 1), caption + " ") << caption;
  }
  // The general topic names the new key and the panels' topics.
  const int general = FindHelpTopicLine(help, "\nHELP_FILE");
  const int first_topic = FindHelpTopicLine(help, "\nABA ");
  std::string text;
  std::vector<std::string> lines = Lines(help);
  for (int line = general; line < first_topic; ++line) text += lines[static_cast<size_t>(line)];
  for (const char* word : {"Alt-G", "PC", "SP", "CYCLES", "MEMORY", "F10"})
    EXPECT_NE(text.find(word), std::string::npos) << word;
}

TEST(HelpFile, GeneralTopicIsFoundAfterAnLf) {
  std::vector<uint8_t> help = ReadHelpFile();
  int line = FindHelpTopicLine(help, "\nHELP_FILE");
  ASSERT_GT(line, 1);
  EXPECT_EQ(Lines(help)[static_cast<size_t>(line - 1)].substr(0, 9), "HELP_FILE");
}

// Each mode line of a topic: "  MODE   OPCODE  bytes cycles  example". The opcodes must
// be the table's, in the table's mode order, and the byte counts the encoder's.
TEST(HelpFile, MnemonicTopicsListTheTablesOpcodesAndLengths) {
  std::vector<uint8_t> help = ReadHelpFile();
  std::vector<std::string> lines = Lines(help);
  for (const OpcodeRow& row : OpcodeTable) {
    const std::string mnemonic = row.mnemonic;
    int line = FindHelpTopicLine(help, "\n" + mnemonic + " ");
    ASSERT_GT(line, 0) << mnemonic;
    size_t index = static_cast<size_t>(line);  // the line after the topic line
    while (index < lines.size() && lines[index].find("Mode   Opcode") == std::string::npos) ++index;
    ASSERT_LT(index, lines.size()) << mnemonic;
    for (unsigned position = 0; position < FieldCount(row); ++position) {
      const std::string& mode_line = lines[index + 1 + position];
      const OpcodeField& field = row.fields[position];
      char expected[8];
      if (field.second != 0) {
        snprintf(expected, sizeof expected, "%02X %02X", field.first, field.second);
      } else {
        snprintf(expected, sizeof expected, "%02X", field.first);
      }
      std::istringstream words(mode_line.substr(9));
      std::string opcode_text;
      words >> opcode_text;
      if (field.second != 0) {
        std::string second;
        words >> second;
        opcode_text += " " + second;
      }
      EXPECT_EQ(opcode_text, expected) << mnemonic << ": " << mode_line;
      unsigned bytes = 0;
      unsigned cycles = 0;
      words >> bytes >> cycles;
      EXPECT_EQ(bytes, OpcodeLength(field) + OperandLength(FieldMode(row, position)))
          << mnemonic << ": " << mode_line;
      EXPECT_GE(cycles, 2u) << mnemonic;
    }
  }
}

}  // namespace
}  // namespace morva
