// Spot checks of the code page 437 table the renderer draws with.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include "platform/screen_renderer.h"

namespace morva {
namespace {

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
    AppendGlyph(glyph, code);
    EXPECT_EQ(glyph, utf8);
  }
}

TEST(Cp437, EveryGlyphReadsBackToItsCode) {
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    std::string glyph;
    AppendGlyph(glyph, static_cast<uint8_t>(code));
    std::vector<uint8_t> back = Utf8ToCp437(glyph);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], code);
  }
}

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

}  // namespace
}  // namespace morva
