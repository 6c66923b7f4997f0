// The assembler's error lines in the INFO box: position, attribute, text and the limit
// of four, drawn from the errors an assembly returns.
#include <gtest/gtest.h>

#include <string>

#include "editor/editor.h"
#include "frame/fatal_exit.h"
#include "frame/screen.h"
#include "platform/fake_console.h"

namespace morva {
namespace {

class InfoBoxErrorsTest : public ::testing::Test {
 protected:
  InfoBoxErrorsTest() : console_(clock_), frame_(console_, clock_) {}

  // Assembles `source` in the frame's WorkArea and shows the errors as the editor does;
  // returns the number of bytes placed.
  int Assemble(const std::string& source) {
    const AssemblyResult result =
        AssembleText(WorkAreaWorld(frame_.work_area, FatalExitOf(frame_)), state_,
                     reinterpret_cast<const uint8_t*>(source.data()), source.size());
    ShowAssemblerErrors(frame_, result.errors);
    return result.placed_bytes;
  }

  FakeClock clock_;
  FakeConsole console_;
  Frame frame_;
  AssemblerState state_;
};

std::string RowText(const VideoMemory& video, int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column)
    text += static_cast<char>(CellCharacter(video.At(column, row)));
  return text;
}

TEST_F(InfoBoxErrorsTest, first_four_errors_are_shown_in_the_info_box) {
  std::string source;
  for (int line = 0; line < 11; ++line) source += " LDAA 2*3\n";
  source += " TEST\n";
  VideoMemory& video = frame_.video();
  video.At(58, 24) = MakeCell('#', 0x1F);
  frame_.text_attribute = 0x07;
  EXPECT_EQ(Assemble(source), 0);
  EXPECT_EQ(state_.error_count, 12);
  // The text is cut to 22 characters; the line stays within column 80.
  EXPECT_EQ(RowText(video, 20, 58, 80), "Z:1 Syntax - Fehler im ");
  EXPECT_EQ(RowText(video, 23, 58, 80), "Z:4 Syntax - Fehler im ");
  for (int row = 20; row <= 23; ++row) EXPECT_EQ(CellAttribute(video.At(58, row)), 0x50);
  EXPECT_EQ(CellCharacter(video.At(58, 24)), '#');
  EXPECT_EQ(CellCharacter(video.At(1, 21)), 0);
  EXPECT_EQ(frame_.text_attribute, 0x1F);
}

TEST_F(InfoBoxErrorsTest, info_box_line_shows_the_line_number_and_full_short_text) {
  std::string source(11, '\n');
  source += " TEST\n";
  Assemble(source);
  EXPECT_EQ(RowText(frame_.video(), 20, 58, 80).substr(0, 23), "Z:12 mnemonic not found");
  ASSERT_EQ(state_.errors.size(), 1u);
  EXPECT_EQ(state_.errors[0].line, 12);
}

TEST_F(InfoBoxErrorsTest, info_box_shows_the_english_text_when_the_language_is_english) {
  frame_.language = Language::kEnglish;
  Assemble(" LDAA 2*3\n LDAA $100,X\n");
  // Cut at column 80 as the German texts are.
  EXPECT_EQ(RowText(frame_.video(), 20, 58, 80), "Z:1 operand syntax erro");
  EXPECT_EQ(RowText(frame_.video(), 21, 58, 80), "Z:2 bad indexed operand");
}

TEST_F(InfoBoxErrorsTest, records_beyond_the_blocks_show_which_limit_was_reached) {
  std::string source;
  for (int line = 0; line < 20000; ++line) source += "!ABY\n";
  EXPECT_EQ(Assemble(source), 0);
  // The line where the last block filled up.
  ASSERT_EQ(state_.errors.size(), 1u);
  EXPECT_EQ(RowText(frame_.video(), 20, 58, 80),
            "Z:" + std::to_string(state_.errors[0].line) + " Zwischencode zu");
  EXPECT_EQ(CellCharacter(frame_.video().At(58, 21)), 0);
}

TEST_F(InfoBoxErrorsTest, an_assembly_without_errors_leaves_the_box_and_the_attribute) {
  frame_.text_attribute = 0x07;
  EXPECT_EQ(Assemble(" ORG $B600\n NOP\n"), 1);
  EXPECT_EQ(CellCharacter(frame_.video().At(58, 20)), 0);
  EXPECT_EQ(frame_.text_attribute, 0x07);
}

}  // namespace
}  // namespace morva
