// Code page 437, the PC's character set: every screen cell holds one of its 256
// glyphs, so the renderer maps cells to Unicode and the stored screen images,
// written in UTF-8, map the other way.
#pragma once

#include <cstdint>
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

}  // namespace morva
