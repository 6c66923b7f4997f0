// The code page 437 table in both directions, which the renderer and the stored
// images rely on.
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

TEST(Cp437, EveryGlyphMapsBackToItsByte) {
  for (int byte = 1; byte < 256; ++byte) {
    EXPECT_EQ(UnicodeToCp437(kCp437ToUnicode[byte]), byte) << byte;
  }
}

TEST(Cp437, GlyphsTheProgramShows) {
  const std::pair<int, char32_t> cases[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x02, U'☻'}, {0x0B, U'♂'}, {0x1A, U'→'},
      {0x7F, U'⌂'}, {0xB0, U'░'}, {0xB1, U'▒'}, {0xB2, U'▓'}, {0xB3, U'│'},
      {0xBA, U'║'}, {0xC9, U'╔'}, {0xCD, U'═'}, {0xD6, U'╓'}, {0xDB, U'█'},
      {0xDC, U'▄'}, {0xDF, U'▀'}, {0x81, U'ü'}, {0xE1, U'ß'}, {0xFF, U'\u00A0'},
  };
  for (const auto& [byte, glyph] : cases) EXPECT_EQ(kCp437ToUnicode[byte], glyph) << byte;
}

TEST(Cp437, Utf8TextBecomesOneByteACharacter) {
  EXPECT_EQ(Utf8ToCp437("╔═ A ▒"), (std::vector<uint8_t>{0xC9, 0xCD, ' ', 'A', ' ', 0xB1}));
  EXPECT_EQ(Utf8ToCp437("Systemintegrität"),
            (std::vector<uint8_t>{'S', 'y', 's', 't', 'e', 'm', 'i', 'n', 't', 'e', 'g', 'r', 'i',
                                  't', 0x84, 't'}));
  // No glyph, a stray continuation byte and a cut-off sequence become '?'.
  EXPECT_EQ(Utf8ToCp437("€\x80x\xE2\x95"), (std::vector<uint8_t>{'?', '?', 'x', '?', '?'}));
  EXPECT_EQ(UnicodeToCp437(U'€'), '?');
  EXPECT_EQ(UnicodeToCp437(U' '), ' ');
}

}  // namespace
}  // namespace morva
