// Code page 437, the PC's character set: every screen cell holds one of its 256
// glyphs, so the renderer maps cells to Unicode and the stored screen images,
// written in UTF-8, map the other way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

// The Unicode character shown for each code page 437 byte (0x00 is shown as a space).
extern const char32_t kCp437ToUnicode[256];

// The code page 437 byte that shows Unicode character c, or '?' when it has none.
uint8_t UnicodeToCp437(char32_t c);

// Converts UTF-8 text to code page 437 bytes, one byte per character; characters
// without a glyph and malformed sequences become '?'.
std::vector<uint8_t> Utf8ToCp437(std::string_view utf8);

// A file name (or path) as the screen shows it: Linux names are UTF-8, screen cells
// hold code page 437, so each character becomes one cell's byte ('?' for a character
// without a glyph, a control character or a byte that is not UTF-8). Every place that
// draws a name converts it here, so a name looks the same in every window.
std::string NameForScreen(std::string_view name);

}  // namespace morva
