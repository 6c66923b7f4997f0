// The error lines in the INFO box: position, attribute, text and the limit of four.
#include "assembler_fixture.h"

namespace morva {
namespace {

std::string RowText(const VideoMemory& video, int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column)
    text += static_cast<char>(CellCharacter(video.At(column, row)));
  return text;
}

TEST_F(AssemblerTest, first_four_errors_are_shown_in_the_info_box) {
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

TEST_F(AssemblerTest, info_box_line_shows_the_line_number_and_full_short_text) {
  std::string source(11, '\n');
  source += " TEST\n";
  Assemble(source);
  EXPECT_EQ(RowText(frame_.video(), 20, 58, 80).substr(0, 23), "Z:12 mnemonic not found");
  ASSERT_EQ(state_.errors.size(), 1u);
  EXPECT_EQ(state_.errors[0].line, 12);
}

TEST_F(AssemblerTest, info_box_shows_the_english_text_when_the_language_is_english) {
  frame_.language = Language::kEnglish;
  Assemble(" LDAA 2*3\n LDAA $100,X\n");
  // Cut at column 80 as the German texts are.
  EXPECT_EQ(RowText(frame_.video(), 20, 58, 80), "Z:1 operand syntax erro");
  EXPECT_EQ(RowText(frame_.video(), 21, 58, 80), "Z:2 bad indexed operand");
}

TEST(ErrorTexts, every_number_has_an_english_text_of_its_own) {
  for (int number = 1; number <= kHighestErrorNumber; ++number) {
    const std::string english = ErrorTextUtf8(number, Language::kEnglish);
    EXPECT_LE(english.size(), 22u) << number;
    EXPECT_NE(english, std::to_string(number)) << number;
    for (char c : english) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << number;
  }
  EXPECT_EQ(ErrorTextUtf8(3, Language::kEnglish), "more than 300 labels");
  // A number beyond the table shows as itself.
  EXPECT_EQ(ErrorTextUtf8(kHighestErrorNumber + 1, Language::kEnglish),
            std::to_string(kHighestErrorNumber + 1));
}

TEST(ErrorTexts, table_texts_and_added_texts) {
  EXPECT_EQ(ErrorText(30), "Code Ueberschneidung");
  EXPECT_EQ(ErrorText(3),
            "Datei \x94"
            "ffnen??");
  EXPECT_EQ(ErrorTextUtf8(1),
            "kann den File nicht \xC3\xB6"
            "ffnen");
  EXPECT_EQ(ErrorText(4), "4");
  for (int number = kErrorObjectImageFull; number <= kHighestErrorNumber; ++number)
    EXPECT_NE(ErrorText(number), std::to_string(number)) << number;
}

}  // namespace
}  // namespace morva
