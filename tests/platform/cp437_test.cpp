// The code page 437 table in both directions, which the renderer and the stored images
// rely on, and the glyphs the renderer draws with.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include "platform/screen_renderer.h"

namespace morva {
namespace {

// Code 0 is drawn as a blank, while 0xFF gives the no-break space, which looks the same but is
// another character.
TEST(Cp437, GlyphsOfTheScreenImagesAndTheControlCharacterView) {
  const std::pair<uint8_t, const char*> cases[] = {
      {0x01, "☺"},      {0x02, "☻"}, {0x0B, "♂"}, {0x1A, "→"}, {'A', "A"},  {0x7F, "⌂"},
      {0x84, "ä"},      {0x94, "ö"}, {0x81, "ü"}, {0xE1, "ß"}, {0xB0, "░"}, {0xB1, "▒"},
      {0xB3, "│"},      {0xC0, "└"}, {0xC9, "╔"}, {0xCD, "═"}, {0xBB, "╗"}, {0xBA, "║"},
      {0xC8, "╚"},      {0xBC, "╝"}, {0xCC, "╠"}, {0xB9, "╣"}, {0xD6, "╓"}, {0xB7, "╖"},
      {0xD3, "╙"},      {0xBD, "╜"}, {0xC4, "─"}, {0xDB, "█"}, {0xDC, "▄"}, {0xDF, "▀"},
      {0xFF, "\u00A0"}, {0x00, " "},
  };
  for (const auto& [code, utf8] : cases) {
    SCOPED_TRACE(code);
    std::string glyph;
    // AppendGlyph adds to the string it is given, so each code needs a fresh one.
    AppendGlyph(glyph, code);
    EXPECT_EQ(glyph, utf8);
  }
}

// Code 0 is left out because its glyph is a blank, which reads back as 0x20. All other codes need
// a glyph of their own, or two of them would read back as the same byte.
TEST(Cp437, EveryGlyphReadsBackToItsCode) {
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    std::string glyph;
    AppendGlyph(glyph, static_cast<uint8_t>(code));
    std::vector<uint8_t> back = Utf8ToCp437(glyph);
    // The assertion stops the test before an empty result is indexed.
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], code);
  }
}

// Some literals are split because a hex escape takes in every hex digit behind it: the "b" of
// "bung" would become part of \x9C. A tab becomes '?' so that a name holds no control character on
// the screen.
TEST(Cp437, NamesBecomeOneCellPerCharacter) {
  struct Case {
    std::string name;
    std::string shown;
  } cases[] = {
      {"PROG.ASS", "PROG.ASS"},
      {"\xC3\x9C"
       "bung.ass",
       "\x9A"
       "bung.ass"},  // Übung.ass
      {"gr\xC3\xB6\xC3\x9F"
       "e",
       "gr\x94\xE1"
       "e"},                          // größe
      {"caf\xE9.txt", "caf?.txt"},    // Latin-1, not UTF-8
      {"\xE2\x82\xAC.txt", "?.txt"},  // the euro sign has no glyph
      {"tab\there", "tab?here"},
  };
  for (const Case& c : cases) EXPECT_EQ(NameForScreen(c.name), c.shown) << c.shown;
}

// The same round trip on single code points, without UTF-8 in between. The counter is an int since
// a uint8_t could never reach 256 and end the loop.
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

// The result has one byte per character, not per input byte: each box character takes three bytes
// of UTF-8 and gives one. Bad input differs: the euro sign's three bytes give one '?', but the two
// bytes of the cut-off sequence give one each.
TEST(Cp437, Utf8TextBecomesOneByteACharacter) {
  EXPECT_EQ(Utf8ToCp437("╔═ A ▒"), (std::vector<uint8_t>{0xC9, 0xCD, ' ', 'A', ' ', 0xB1}));
  EXPECT_EQ(Utf8ToCp437("Systemintegrität"),
            (std::vector<uint8_t>{'S', 'y', 's', 't', 'e', 'm', 'i', 'n', 't', 'e', 'g', 'r', 'i',
                                  't', 0x84, 't'}));
  // No glyph, a stray continuation byte and a cut-off sequence become '?'.
  EXPECT_EQ(Utf8ToCp437("€\x80x\xE2\x95"), (std::vector<uint8_t>{'?', '?', 'x', '?', '?'}));
  EXPECT_EQ(UnicodeToCp437(U'€'), '?');
  // Both code 0 and 0x20 show a blank; the way back must choose 0x20.
  EXPECT_EQ(UnicodeToCp437(U' '), ' ');
}

}  // namespace
}  // namespace morva
