#include "platform/key_decoder.h"

#include <termkey.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"

namespace morva {
namespace {

// libtermkey prefers the sequences of the terminfo entry for TERM, and xterm's entry
// names modified function keys F13..F63 (Shift-F3 arrives as "F15"), which hides the
// modifiers. A terminal name without an entry leaves only the CSI driver, which reads
// the xterm modifier parameters, modifyOtherKeys and CSI u directly.
constexpr const char* kTerminalWithoutTerminfo = "morva-csi-only";

// Bracketed paste: the terminal sends a pasted text between these two markers.
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";
// A paste whose end marker never comes is taken as ended at this size.
constexpr size_t kPasteMax = size_t{1} << 20;

constexpr uint16_t Extended(uint8_t scan_code) {
  return static_cast<uint16_t>(256 + scan_code);
}

// PC scan codes of the letter keys a..z, for the Alt-letter KeyCodes.
constexpr std::array<uint8_t, 26> kLetterScanCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Alt with a digit or punctuation key: the extended codes of the PC keyboard.
struct AltCharacter {
  char32_t character;
  uint8_t scan_code;
};
constexpr AltCharacter kAltCharacters[] = {
    {U'1', 0x78}, {U'2', 0x79}, {U'3', 0x7A}, {U'4', 0x7B},  {U'5', 0x7C}, {U'6', 0x7D},
    {U'7', 0x7E}, {U'8', 0x7F}, {U'9', 0x80}, {U'0', 0x81},  {U'-', 0x82}, {U'=', 0x83},
    {U'[', 0x1A}, {U']', 0x1B}, {U';', 0x27}, {U'\'', 0x28}, {U'`', 0x29}, {U'\\', 0x2B},
    {U',', 0x33}, {U'.', 0x34}, {U'/', 0x35}};

// The cursor block: scan code alone (also with Shift), with Ctrl and with Alt.
struct CursorKey {
  int symbol;
  uint8_t plain;
  uint8_t ctrl;
  uint8_t alt;
};
// clang-format off
constexpr CursorKey kCursorKeys[] = {
    // symbol              plain  ctrl   alt
    {TERMKEY_SYM_HOME,      0x47,  0x77,  0x97},
    {TERMKEY_SYM_FIND,      0x47,  0x77,  0x97},  // Home in tmux, screen and the console
    {TERMKEY_SYM_UP,        0x48,  0x8D,  0x98},
    {TERMKEY_SYM_PAGEUP,    0x49,  0x84,  0x99},
    {TERMKEY_SYM_LEFT,      0x4B,  0x73,  0x9B},
    {TERMKEY_SYM_BEGIN,     0x4C,  0x8F,  0x4C},  // keypad 5
    {TERMKEY_SYM_RIGHT,     0x4D,  0x74,  0x9D},
    {TERMKEY_SYM_END,       0x4F,  0x75,  0x9F},
    {TERMKEY_SYM_SELECT,    0x4F,  0x75,  0x9F},  // End in tmux, screen and the console
    {TERMKEY_SYM_DOWN,      0x50,  0x91,  0xA0},
    {TERMKEY_SYM_PAGEDOWN,  0x51,  0x76,  0xA1},
    {TERMKEY_SYM_INSERT,    0x52,  0x92,  0xA2},
    {TERMKEY_SYM_DELETE,    0x53,  0x93,  0xA3},
};
// clang-format on

// Function keys F1..F12: scan code alone, with Shift and with Alt. Ctrl keeps the
// plain code: the program binds F9 read with Ctrl held (835), not the PC's own
// Ctrl-F9 code.
struct FunctionKey {
  uint8_t plain;
  uint8_t shift;
  uint8_t alt;
};
constexpr FunctionKey kFunctionKeys[12] = {
    {0x3B, 0x54, 0x68}, {0x3C, 0x55, 0x69}, {0x3D, 0x56, 0x6A}, {0x3E, 0x57, 0x6B},
    {0x3F, 0x58, 0x6C}, {0x40, 0x59, 0x6D}, {0x41, 0x5A, 0x6E}, {0x42, 0x5B, 0x6F},
    {0x43, 0x5C, 0x70}, {0x44, 0x5D, 0x71}, {0x85, 0x87, 0x8B}, {0x86, 0x88, 0x8C}};

// kitty reports keypad keys with numbers of its own in the private use area.
constexpr char32_t kKittyKeypadFirst = 57399;  // KP_0
constexpr char32_t kKittyKeypadCharacters[] = U"0123456789./*-+\r=,";
constexpr int kKittyKeypadCursor[] = {TERMKEY_SYM_LEFT,   TERMKEY_SYM_RIGHT,  TERMKEY_SYM_UP,
                                      TERMKEY_SYM_DOWN,   TERMKEY_SYM_PAGEUP, TERMKEY_SYM_PAGEDOWN,
                                      TERMKEY_SYM_HOME,   TERMKEY_SYM_END,    TERMKEY_SYM_INSERT,
                                      TERMKEY_SYM_DELETE, TERMKEY_SYM_BEGIN};
constexpr char32_t kKittyF13 = 57376;
constexpr char32_t kKittyF24 = 57387;

// The PC shift-state bits for libtermkey's modifiers (lock keys are dropped).
uint8_t ShiftBits(int modifiers) {
  uint8_t bits = 0;
  if (modifiers & TERMKEY_KEYMOD_SHIFT) bits |= kShiftLeft;
  if (modifiers & TERMKEY_KEYMOD_CTRL) bits |= kShiftCtrl;
  if (modifiers & TERMKEY_KEYMOD_ALT) bits |= kShiftAlt;
  return bits;
}

using Events = std::deque<KeyEvent>;

void AddCursorKey(int symbol, uint8_t shift, Events& out) {
  for (const CursorKey& key : kCursorKeys) {
    if (key.symbol != symbol) continue;
    uint8_t scan = (shift & kShiftAlt) ? key.alt : (shift & kShiftCtrl) ? key.ctrl : key.plain;
    out.push_back({Extended(scan), shift});
    return;
  }
}

void AddFunctionKey(int number, uint8_t shift, Events& out) {
  // Some keyboards send Shift-F1..F12 as F13..F24.
  if (number >= 13 && number <= 24) {
    number -= 12;
    shift |= kShiftLeft;
  }
  if (number < 1 || number > 12) return;
  const FunctionKey& key = kFunctionKeys[number - 1];
  uint8_t scan = (shift & kShiftAlt) ? key.alt : (shift & kShiftLeft) ? key.shift : key.plain;
  out.push_back({Extended(scan), shift});
}

void AddSymbol(int symbol, uint8_t shift, Events& out);

void AddCharacter(char32_t c, uint8_t shift, Events& out) {
  if (c >= kKittyKeypadFirst && c < kKittyKeypadFirst + 18) {
    char32_t keypad = kKittyKeypadCharacters[c - kKittyKeypadFirst];
    if (keypad == U'\r') return AddSymbol(TERMKEY_SYM_ENTER, shift, out);
    return AddCharacter(keypad, shift, out);
  }
  if (c >= kKittyKeypadFirst + 18 && c < kKittyKeypadFirst + 29) {
    return AddCursorKey(kKittyKeypadCursor[c - kKittyKeypadFirst - 18], shift, out);
  }
  if (c >= kKittyF13 && c <= kKittyF24) return AddFunctionKey(13 + int(c - kKittyF13), shift, out);
  if (c >= 0xE000 && c <= 0xF8FF) return;  // other kitty-only keys (modifier keys, media keys)

  char32_t lower = (c >= U'A' && c <= U'Z') ? c + 32 : c;
  bool letter = lower >= U'a' && lower <= U'z';
  if (shift & kShiftAlt) {
    if (letter) return out.push_back({Extended(kLetterScanCodes[lower - U'a']), shift});
    for (const AltCharacter& alt : kAltCharacters) {
      if (alt.character == c) return out.push_back({Extended(alt.scan_code), shift});
    }
  } else if (shift & kShiftCtrl) {
    if (letter) return out.push_back({static_cast<uint16_t>(lower - U'a' + 1), shift});
    if (c == U' ') return out.push_back({32, shift});
    if (c == U'@' || c == U'2') return out.push_back({Extended(0x03), shift});
    if (c >= U'[' && c <= U'_') return out.push_back({static_cast<uint16_t>(c - 0x40), shift});
  }
  out.push_back({UnicodeToCp437(c), shift});
}

void AddSymbol(int symbol, uint8_t shift, Events& out) {
  bool ctrl = shift & kShiftCtrl;
  bool alt = shift & kShiftAlt;
  switch (symbol) {
    case TERMKEY_SYM_BACKSPACE:
    case TERMKEY_SYM_DEL:
      return out.push_back({alt ? Extended(0x0E) : uint16_t{8}, shift});
    case TERMKEY_SYM_TAB:
      if (alt) return out.push_back({Extended(0xA5), shift});
      if ((shift & kShiftLeft) && !ctrl) return out.push_back({Extended(0x0F), shift});
      return out.push_back({9, shift});
    case TERMKEY_SYM_ENTER:
      if (alt) return out.push_back({Extended(0x1C), shift});
      return out.push_back({ctrl ? uint16_t{10} : uint16_t{13}, shift});
    case TERMKEY_SYM_ESCAPE:
      // Esc Esc (two quick presses) reaches us as Alt-Esc; keep both presses.
      if (shift == kShiftAlt) {
        out.push_back({27, 0});
        return out.push_back({27, 0});
      }
      return out.push_back({27, shift});
    case TERMKEY_SYM_SPACE:
      return AddCharacter(U' ', shift, out);
    default:
      return AddCursorKey(symbol, shift, out);
  }
}

// Appends the KeyEvents of one libtermkey key (usually one; none for keys the PC
// keyboard has no code for, such as the older mouse reports).
void AddKey(const TermKeyKey& key, Events& out) {
  uint8_t shift = ShiftBits(key.modifiers);
  // For some malformed sequences libtermkey hands back a key whose fields it never set:
  // the type and the symbol are read as numbers, and one outside its enumeration is no
  // key.
  int type = 0;
  std::memcpy(&type, &key.type, sizeof type);
  if (type != TERMKEY_TYPE_UNICODE && type != TERMKEY_TYPE_FUNCTION &&
      type != TERMKEY_TYPE_KEYSYM) {
    return;
  }
  switch (key.type) {
    case TERMKEY_TYPE_UNICODE:
      if (key.code.codepoint < 0 || key.code.codepoint > 0x10FFFF) return;
      return AddCharacter(static_cast<char32_t>(key.code.codepoint), shift, out);
    case TERMKEY_TYPE_FUNCTION:
      return AddFunctionKey(key.code.number, shift, out);
    case TERMKEY_TYPE_KEYSYM: {
      int symbol = 0;
      std::memcpy(&symbol, &key.code.sym, sizeof symbol);
      if (symbol <= TERMKEY_SYM_NONE || symbol >= TERMKEY_N_SYMS) return;
      return AddSymbol(symbol, shift, out);
    }
    default:
      return;
  }
}

// True when libtermkey 0.22 would read the CSI sequence with final byte `final` and
// parameter bytes `body` out of bounds. It indexes a table past its end for a sequence
// with an intermediate byte (ESC [ / H: any of 0x20..0x2F before the final byte) and
// crashes; it takes a code point of -1 from a missing first number of CSI u (ESC [ ; 5
// u) or a missing third of modifyOtherKeys (ESC [ 27 ; 5 ~) and reads before a table,
// giving a key of an unset symbol. Parameter bytes other than 0x30..0x3F (a control
// byte, an Esc) make such numbers too, and so does a number past the last code point,
// which overflows libtermkey's int into a code point below zero. No key is sent in any
// of these forms.
bool UnreadableCsi(std::string_view body, uint8_t final) {
  constexpr uint32_t kLastCodePoint = 0x10FFFF;
  uint32_t number = 0;
  for (char c : body) {
    if (static_cast<uint8_t>(c) < 0x30 || static_cast<uint8_t>(c) > 0x3F) return true;
    if (c < '0' || c > '9') {
      number = 0;
      continue;
    }
    number = number * 10 + static_cast<uint32_t>(c - '0');
    if (number > kLastCodePoint) return true;
  }
  const bool leader = !body.empty() && body[0] >= '<' && body[0] <= '?';
  if (final == 'u') return !leader && (body.empty() || body[0] < '0' || body[0] > '9');
  if (final == '~' && body.substr(0, 3) == "27;") {
    // 27;modifiers;code: the code must be there.
    const size_t second = body.find(';', 3);
    return second == std::string_view::npos || second + 1 >= body.size() ||
           body[second + 1] < '0' || body[second + 1] > '9';
  }
  return false;
}

// The length of the CSI sequence at the start of `bytes` (after Esc prefixes), up to
// and with its final byte; 0 when they start with none or it is not complete.
size_t CsiLength(std::string_view bytes) {
  size_t start = 0;
  while (start + 1 < bytes.size() && bytes[start] == '\x1b' && bytes[start + 1] != '[') ++start;
  if (start + 1 >= bytes.size() || bytes[start] != '\x1b' || bytes[start + 1] != '[') return 0;
  for (size_t k = start + 2; k < bytes.size(); ++k) {
    auto byte = static_cast<uint8_t>(bytes[k]);
    if (byte >= 0x40 && byte < 0x80) return k + 1;
  }
  return 0;
}

// Returns the length of a CSI sequence that libtermkey cannot read safely (see
// UnreadableCsi) at the start of `bytes` (Esc prefixes, which libtermkey takes as Alt of
// the key after them, count with it), or 0 when they do not start with a complete one.
// Such a sequence is dropped before libtermkey sees it. The sequence ends, as
// libtermkey reads it, at the first byte from 0x40 to 0x7F.
size_t UnsafeSequenceLength(std::string_view bytes) {
  size_t start = 0;
  while (start + 1 < bytes.size() && bytes[start] == '\x1b' && bytes[start + 1] != '[') ++start;
  size_t body = 0;
  if (start + 1 < bytes.size() && bytes[start] == '\x1b' && bytes[start + 1] == '[') {
    body = start + 2;
  } else if (start < bytes.size() && static_cast<uint8_t>(bytes[start]) == 0x9B) {
    body = start + 1;  // the 8-bit CSI
  } else {
    return 0;
  }
  for (size_t k = body; k < bytes.size(); ++k) {
    auto byte = static_cast<uint8_t>(bytes[k]);
    if (byte >= 0x40 && byte < 0x80) {
      return UnreadableCsi(bytes.substr(body, k - body), byte) ? k + 1 : 0;
    }
  }
  return 0;
}

}  // namespace

KeyDecoder::KeyDecoder() {
  StartTermKey();
}

KeyDecoder::~KeyDecoder() {
  termkey_destroy(termkey_);
}

void KeyDecoder::StartTermKey() {
  termkey_ =
      termkey_new_abstract(kTerminalWithoutTerminfo,
                           TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_CONVERTKP | TERMKEY_FLAG_NOTERMIOS);
  if (termkey_ == nullptr) std::abort();  // only fails when out of memory
  termkey_set_canonflags(termkey_, termkey_get_canonflags(termkey_) | TERMKEY_CANON_DELBS);
}

namespace {

constexpr std::string_view kMouseIntroducer = "\x1b[<";

// Reads a decimal number at `at`; false when there is no digit or it runs past 9999.
bool ReadNumber(std::string_view text, size_t& at, int& value) {
  const size_t start = at;
  value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 4)
    value = value * 10 + (text[at++] - '0');
  return at > start;
}

// The event of one SGR mouse report "CSI < button ; column ; row M" (m on release).
std::optional<KeyEvent> MouseEvent(int button, int column, int row, bool press) {
  const auto cell = [](int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); };
  // Bits 2-4 are Shift, Alt and Ctrl; bit 5 a motion; bit 6 the wheel.
  if (!press || (button & 32) != 0) return std::nullopt;
  const int base = button & ~(4 | 8 | 16);
  uint16_t code = 0;
  if (base == 0) code = kMouseClickCode;
  if (base == 64) code = kMouseWheelUpCode;
  if (base == 65) code = kMouseWheelDownCode;
  if (code == 0) return std::nullopt;
  return KeyEvent{code, 0, cell(column), cell(row)};
}

}  // namespace

void KeyDecoder::Push(std::string_view bytes) {
  std::string owned;
  if (!marker_start_.empty()) {
    owned = marker_start_ + std::string(bytes);
    marker_start_.clear();
    bytes = owned;
  }
  while (!bytes.empty()) {
    if (in_paste_) {
      const size_t searched =
          paste_.size() >= kPasteEnd.size() ? paste_.size() - kPasteEnd.size() : 0;
      paste_.append(bytes);
      const size_t end = paste_.find(kPasteEnd, searched);
      if (end == std::string::npos) {
        if (paste_.size() > kPasteMax) EndPaste(paste_.size());
        return;
      }
      std::string rest = paste_.substr(end + kPasteEnd.size());
      EndPaste(end);
      owned = std::move(rest);
      bytes = owned;
      continue;
    }
    const size_t start = bytes.find(kPasteStart);
    if (start == std::string_view::npos) {
      // A start marker cut off at the end waits for the rest of it.
      const size_t kept = PartialPasteStart(bytes);
      PushKeys(bytes.substr(0, bytes.size() - kept));
      marker_start_ = std::string(bytes.substr(bytes.size() - kept));
      return;
    }
    PushKeys(bytes.substr(0, start));
    Drain(true);  // what came before the paste is complete
    in_paste_ = true;
    bytes.remove_prefix(start + kPasteStart.size());
  }
}

size_t KeyDecoder::PartialPasteStart(std::string_view bytes) {
  for (size_t length = std::min(bytes.size(), kPasteStart.size() - 1); length > 0; --length) {
    if (bytes.substr(bytes.size() - length) == kPasteStart.substr(0, length)) return length;
  }
  return 0;
}

void KeyDecoder::EndPaste(size_t length) {
  paste_.resize(length);
  pastes_.push_back(std::move(paste_));
  paste_.clear();
  in_paste_ = false;
  ready_.push_back({kPasteKeyCode, 0});
}

std::string KeyDecoder::TakePaste() {
  if (pastes_.empty()) return {};
  std::string text = std::move(pastes_.front());
  pastes_.pop_front();
  return text;
}

void KeyDecoder::PushKeys(std::string_view bytes) {
  // SGR mouse reports are taken out here (libtermkey reads only the older mouse
  // forms); the rest goes to libtermkey in order. A report cut by the end of a read
  // waits in pending_ for its rest.
  pending_.append(bytes);
  std::string_view text = pending_;
  size_t done = 0;
  for (;;) {
    const size_t start = text.find('\x1b', done);
    if (start == std::string_view::npos) {
      PushToTermkey(text.substr(done));
      done = text.size();
      break;
    }
    const std::string_view rest = text.substr(start);
    if (rest.size() < kMouseIntroducer.size() && kMouseIntroducer.starts_with(rest)) {
      PushToTermkey(text.substr(done, start - done));
      done = start;  // perhaps the start of a report: wait for more
      break;
    }
    if (!rest.starts_with(kMouseIntroducer)) {
      PushToTermkey(text.substr(done, start + 1 - done));
      done = start + 1;
      continue;
    }
    size_t at = start + kMouseIntroducer.size();
    int button = 0;
    int column = 0;
    int row = 0;
    const bool numbers = ReadNumber(text, at, button) && at < text.size() && text[at++] == ';' &&
                         ReadNumber(text, at, column) && at < text.size() && text[at++] == ';' &&
                         ReadNumber(text, at, row);
    if (numbers && at < text.size() && (text[at] == 'M' || text[at] == 'm')) {
      PushToTermkey(text.substr(done, start - done));
      if (incomplete_) Drain(true);
      if (auto event = MouseEvent(button, column, row, text[at] == 'M')) ready_.push_back(*event);
      done = at + 1;
      continue;
    }
    if (at >= text.size() && text.size() - start < 32) {
      PushToTermkey(text.substr(done, start - done));
      done = start;  // a report still arriving
      break;
    }
    // Not a report after all: ordinary bytes.
    PushToTermkey(text.substr(done, start + 1 - done));
    done = start + 1;
  }
  pending_.erase(0, done);
  if (!pending_.empty()) incomplete_ = true;
}

void KeyDecoder::PushToTermkey(std::string_view incoming) {
  // A byte from 0x80 to 0x9F that does not continue a UTF-8 character is a C1 control.
  // libtermkey takes 0x9B as CSI (and 0x8F, 0x90, 0x9D as SS3, DCS, OSC) wherever its
  // own reading of the bytes puts a key's start, which the checks above cannot follow:
  // these four go to it in their 7-bit forms (ESC [ ...), the other C1 bytes not at all.
  std::string kept;
  kept.reserve(incoming.size());
  for (char c : incoming) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= 0x80 && byte <= 0xBF && utf8_continuations_ > 0) {
      --utf8_continuations_;
    } else {
      utf8_continuations_ = byte >= 0xC2 && byte <= 0xDF   ? 1
                            : byte >= 0xE0 && byte <= 0xEF ? 2
                            : byte >= 0xF0 && byte <= 0xF4 ? 3
                                                           : 0;
      if (byte >= 0x80 && byte <= 0x9F) {
        const char seven_bit = byte == 0x9B   ? '['
                               : byte == 0x8F ? 'O'
                               : byte == 0x90 ? 'P'
                               : byte == 0x9D ? ']'
                                              : '\0';
        if (seven_bit != '\0') {
          kept.push_back('\x1b');
          kept.push_back(seven_bit);
        }
        continue;
      }
    }
    kept.push_back(c);
  }
  std::string_view bytes = kept;
  while (!bytes.empty()) {
    size_t taken = termkey_push_bytes(termkey_, bytes.data(), bytes.size());
    if (taken == 0 || taken == static_cast<size_t>(-1)) {
      // The buffer holds only an unfinished sequence: take it as it stands.
      Drain(true);
      taken = termkey_push_bytes(termkey_, bytes.data(), bytes.size());
      if (taken == 0 || taken == static_cast<size_t>(-1)) return;
    }
    held_.append(bytes.data(), taken);
    bytes.remove_prefix(taken);
    Drain(false);
  }
}

std::optional<KeyEvent> KeyDecoder::Next() {
  if (ready_.empty()) return std::nullopt;
  KeyEvent event = ready_.front();
  ready_.pop_front();
  return event;
}

void KeyDecoder::Flush() {
  if (!marker_start_.empty()) {
    std::string start = std::move(marker_start_);
    marker_start_.clear();
    PushKeys(start);
  }
  // What waits for the rest of a mouse report is, after the wait, ordinary bytes.
  std::string held;
  held.swap(pending_);
  PushToTermkey(held);
  Drain(true);
}

void KeyDecoder::Drain(bool force) {
  incomplete_ = false;
  for (;;) {
    DropUnsafeSequences();
    TermKeyKey key{};
    const std::string before = held_;
    TermKeyResult result = termkey_getkey(termkey_, &key);
    if (result == TERMKEY_RES_AGAIN && force) result = termkey_getkey_force(termkey_, &key);
    ForgetConsumedBytes();
    int type = 0;  // read as a number: libtermkey may leave it unset (see AddKey)
    std::memcpy(&type, &key.type, sizeof type);
    if (result == TERMKEY_RES_KEY && type == TERMKEY_TYPE_UNKNOWN_CSI) {
      // libtermkey takes only the introducer of a CSI it does not know and skips the
      // rest before the next key, where the check of the held bytes would not look:
      // the rest is dropped here instead.
      const size_t length = CsiLength(before);
      if (length > before.size() - held_.size()) {
        held_ = before.substr(length);
        termkey_destroy(termkey_);
        StartTermKey();
        if (!held_.empty()) termkey_push_bytes(termkey_, held_.data(), held_.size());
      }
    }
    if (result == TERMKEY_RES_KEY) {
      AddKey(key, ready_);
      continue;
    }
    incomplete_ = result == TERMKEY_RES_AGAIN;
    return;
  }
}

void KeyDecoder::DropUnsafeSequences() {
  size_t length = UnsafeSequenceLength(held_);
  if (length == 0) return;
  do {
    held_.erase(0, length);
    length = UnsafeSequenceLength(held_);
  } while (length != 0);
  // libtermkey cannot forget bytes it holds: a fresh instance takes the rest, which
  // fits because the old one held it.
  termkey_destroy(termkey_);
  StartTermKey();
  if (!held_.empty()) termkey_push_bytes(termkey_, held_.data(), held_.size());
}

void KeyDecoder::ForgetConsumedBytes() {
  size_t still_held = termkey_get_buffer_size(termkey_) - termkey_get_buffer_remaining(termkey_);
  if (still_held < held_.size()) held_.erase(0, held_.size() - still_held);
}

std::vector<KeyEvent> DecodeKeys(std::string_view bytes) {
  KeyDecoder decoder;
  decoder.Push(bytes);
  decoder.Flush();
  std::vector<KeyEvent> events;
  while (auto event = decoder.Next()) events.push_back(*event);
  return events;
}

}  // namespace morva
