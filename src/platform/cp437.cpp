/*
 * Translates between screen bytes and Unicode, with one table as the source for both directions.
 * Indexing it by byte gives the character; a copy sorted by character, made when a lookup first
 * needs it, gives the byte. UTF-8 text is decoded one character at a time and each result goes
 * through that reverse lookup. File names take the same path, with one more step that replaces
 * zero bytes.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace morva {

// An entry's position is its byte value, so the order must not change. The space stands at both
// 0x00 and 0x20, a tie the reverse lookup has to avoid.
const char32_t kCp437ToUnicode[256] = {
    // 0x00-0x1F: the PC's graphic control glyphs
    U' ',
    U'☺',
    U'☻',
    U'♥',
    U'♦',
    U'♣',
    U'♠',
    U'•',
    U'◘',
    U'○',
    U'◙',
    U'♂',
    U'♀',
    U'♪',
    U'♫',
    U'☼',
    U'►',
    U'◄',
    U'↕',
    U'‼',
    U'¶',
    U'§',
    U'▬',
    U'↨',
    U'↑',
    U'↓',
    U'→',
    U'←',
    U'∟',
    U'↔',
    U'▲',
    U'▼',
    // 0x20-0x7F: ASCII, with the house at 0x7F
    U' ',
    U'!',
    U'"',
    U'#',
    U'$',
    U'%',
    U'&',
    U'\'',
    U'(',
    U')',
    U'*',
    U'+',
    U',',
    U'-',
    U'.',
    U'/',
    U'0',
    U'1',
    U'2',
    U'3',
    U'4',
    U'5',
    U'6',
    U'7',
    U'8',
    U'9',
    U':',
    U';',
    U'<',
    U'=',
    U'>',
    U'?',
    U'@',
    U'A',
    U'B',
    U'C',
    U'D',
    U'E',
    U'F',
    U'G',
    U'H',
    U'I',
    U'J',
    U'K',
    U'L',
    U'M',
    U'N',
    U'O',
    U'P',
    U'Q',
    U'R',
    U'S',
    U'T',
    U'U',
    U'V',
    U'W',
    U'X',
    U'Y',
    U'Z',
    U'[',
    U'\\',
    U']',
    U'^',
    U'_',
    U'`',
    U'a',
    U'b',
    U'c',
    U'd',
    U'e',
    U'f',
    U'g',
    U'h',
    U'i',
    U'j',
    U'k',
    U'l',
    U'm',
    U'n',
    U'o',
    U'p',
    U'q',
    U'r',
    U's',
    U't',
    U'u',
    U'v',
    U'w',
    U'x',
    U'y',
    U'z',
    U'{',
    U'|',
    U'}',
    U'~',
    U'⌂',
    // 0x80-0xAF: accented letters, currency, punctuation
    U'Ç',
    U'ü',
    U'é',
    U'â',
    U'ä',
    U'à',
    U'å',
    U'ç',
    U'ê',
    U'ë',
    U'è',
    U'ï',
    U'î',
    U'ì',
    U'Ä',
    U'Å',
    U'É',
    U'æ',
    U'Æ',
    U'ô',
    U'ö',
    U'ò',
    U'û',
    U'ù',
    U'ÿ',
    U'Ö',
    U'Ü',
    U'¢',
    U'£',
    U'¥',
    U'₧',
    U'ƒ',
    U'á',
    U'í',
    U'ó',
    U'ú',
    U'ñ',
    U'Ñ',
    U'ª',
    U'º',
    U'¿',
    U'⌐',
    U'¬',
    U'½',
    U'¼',
    U'¡',
    U'«',
    U'»',
    // 0xB0-0xDF: shades, box drawing, blocks
    U'░',
    U'▒',
    U'▓',
    U'│',
    U'┤',
    U'╡',
    U'╢',
    U'╖',
    U'╕',
    U'╣',
    U'║',
    U'╗',
    U'╝',
    U'╜',
    U'╛',
    U'┐',
    U'└',
    U'┴',
    U'┬',
    U'├',
    U'─',
    U'┼',
    U'╞',
    U'╟',
    U'╚',
    U'╔',
    U'╩',
    U'╦',
    U'╠',
    U'═',
    U'╬',
    U'╧',
    U'╨',
    U'╤',
    U'╥',
    U'╙',
    U'╘',
    U'╒',
    U'╓',
    U'╫',
    U'╪',
    U'┘',
    U'┌',
    U'█',
    U'▄',
    U'▌',
    U'▐',
    U'▀',
    // 0xE0-0xFF: Greek letters and mathematical signs, the non-breaking space at 0xFF
    U'α',
    U'ß',
    U'Γ',
    U'π',
    U'Σ',
    U'σ',
    U'µ',
    U'τ',
    U'Φ',
    U'Θ',
    U'Ω',
    U'δ',
    U'∞',
    U'φ',
    U'ε',
    U'∩',
    U'≡',
    U'±',
    U'≥',
    U'≤',
    U'⌠',
    U'⌡',
    U'÷',
    U'≈',
    U'°',
    U'∙',
    U'·',
    U'√',
    U'ⁿ',
    U'²',
    U'■',
    U'\u00A0',
};

namespace {

// The table sorted by Unicode value, built once, for the reverse lookup.
struct ReverseTable {
  std::array<std::pair<char32_t, uint8_t>, 256> entries{};
  ReverseTable() {
    for (int i = 0; i < 256; ++i) {
      entries[i] = {kCp437ToUnicode[i], static_cast<uint8_t>(i)};
    }
    // Pairs compare by character first and byte second, the order the binary search in
    // UnicodeToCp437 relies on.
    std::sort(entries.begin(), entries.end());
  }
};

const ReverseTable& Reverse() {
  static const ReverseTable table;
  return table;
}

}  // namespace

uint8_t UnicodeToCp437(char32_t c) {
  // Printable ASCII must bypass the table: a search for the space would find its 0x00 entry before
  // 0x20. The controls 0x01 to 0x1F and 0x7F do reach the search, find nothing and end as '?'.
  if (c >= 0x20 && c < 0x7F) return static_cast<uint8_t>(c);
  if (c == 0) return 0;
  const auto& entries = Reverse().entries;
  // Zero is the lowest byte, so the search lands on the first entry for c if there is one: U+00E9
  // (é) lands on the pair with 0x82.
  auto it = std::lower_bound(entries.begin(), entries.end(), std::pair<char32_t, uint8_t>{c, 0});
  if (it != entries.end() && it->first == c) return it->second;
  // Characters that look the same as one of the code page's glyphs.
  switch (c) {
    case U'β':
      return 0xE1;
    case U'\u2126':
      return 0xEA;  // the ohm sign
    case U'μ':
      return 0xE6;
    case U'∈':
      return 0xEE;
    case U'∅':
      return 0xED;
    default:
      return '?';
  }
}

std::vector<uint8_t> Utf8ToCp437(std::string_view utf8) {
  std::vector<uint8_t> out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      length = 1;
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      c = lead & 0x07;
    }
    // A stray continuation byte or an impossible lead leaves length at 0 and fails here, as does a
    // sequence cut off by the end of the text, so the loop below stays in bounds.
    bool valid = length > 0 && i + length <= utf8.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
      } else {
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 0xC0 | 0x29 = 0xE9,
        // é.
        c = (c << 6) | (next & 0x3F);
      }
    }
    if (!valid) {
      out.push_back('?');
      // Skipping a single byte lets decoding resume at the next valid lead; a text of just E2 82
      // gives two question marks.
      ++i;
      continue;
    }
    out.push_back(UnicodeToCp437(c));
    i += length;
  }
  return out;
}

std::string NameForScreen(std::string_view name) {
  std::string shown;
  for (uint8_t c : Utf8ToCp437(name)) {
    // A NUL passes through the conversion as 0, while other control characters are already '?' by
    // now.
    shown.push_back(c == 0 ? '?' : static_cast<char>(c));
  }
  return shown;
}

}  // namespace morva
