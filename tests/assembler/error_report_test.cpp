// The texts of the error numbers, German and English.
#include "assembler_fixture.h"

namespace morva {
namespace {

// Checks the error texts through ErrorText, which gives German in a single-byte character set, and
// ErrorTextUtf8, which gives UTF-8 and German unless a language is named.
TEST(ErrorTexts, every_number_has_an_english_text_of_its_own) {
  for (int number = 1; number <= kHighestErrorNumber; ++number) {
    const std::string english = ErrorTextUtf8(number, Language::kEnglish);
    EXPECT_LE(english.size(), 22u) << number;
    EXPECT_NE(english, std::to_string(number)) << number;
    // The cast matters where char is signed: a byte from 0x80 up would be negative and pass.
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
  // A number without a text comes back as its digits, which is how the loops find missing texts.
  EXPECT_EQ(ErrorText(4), "4");
  for (int number = kErrorObjectImageFull; number <= kHighestErrorNumber; ++number)
    EXPECT_NE(ErrorText(number), std::to_string(number)) << number;
}

}  // namespace
}  // namespace morva
