// The terminal's key encodings (default xterm, tmux, xterm modifyOtherKeys, kitty
// CSI u) decoded to the PC keyboard's KeyCodes and shift states.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/key_decoder.h"

namespace morva {
namespace {

// Feeds terminal byte sequences to the decoder and compares the events that come out: key codes,
// shift states, mouse cells and paste text. DecodeKeys takes a whole string at once. Tests of
// split input drive a KeyDecoder themselves: Push adds bytes, Next hands out finished events,
// Incomplete tells that bytes are being held back, and Flush ends the wait for more. Plain
// encodings sit in tables, while sequences that must vanish are put between ordinary keys, which
// shows that their neighbours survive.
constexpr uint8_t kNone = 0;
constexpr uint8_t kShift = kShiftLeft;
constexpr uint8_t kCtrl = kShiftCtrl;
constexpr uint8_t kAlt = kShiftAlt;

struct KeyCase {
  const char* name;
  // Some literals are split after the escape because a hex escape takes in every hex digit that
  // follows: "\x1bf" would be one oversized character, not Esc and f.
  std::string bytes;
  // Characters and control keys are below 256, with text in code page 437. Other keys are 256 plus
  // the PC's extended code: F1 is 256 + 59 = 315.
  uint16_t code;
  // A plain "Q" has no shift state, as the byte does not tell how it was typed; the
  // modifyOtherKeys form of Shift-A does tell and sets kShift.
  uint8_t shift;
};

// The modifier parameter is 1 plus a sum of Shift 1, Alt 2 and Ctrl 4. In "\x1b[1;5C" 5 - 1 = 4 is
// Ctrl, and 6 - 1 = 5 is Ctrl with Shift. Caps Lock adds 64 in kitty's form, so 69 - 1 = 64 + 4
// must still come out as Ctrl alone.
const KeyCase kKeyCases[] = {
    // Default xterm encodings.
    {"F1", "\x1bOP", 315, kNone},
    {"F2", "\x1bOQ", 316, kNone},
    {"F3", "\x1bOR", 317, kNone},
    {"F4", "\x1bOS", 318, kNone},
    {"F5", "\x1b[15~", 319, kNone},
    {"F6", "\x1b[17~", 320, kNone},
    {"F7", "\x1b[18~", 321, kNone},
    {"F8", "\x1b[19~", 322, kNone},
    {"F9", "\x1b[20~", 323, kNone},
    {"F10", "\x1b[21~", 324, kNone},
    {"F11", "\x1b[23~", 389, kNone},
    {"Shift-F3", "\x1b[1;2R", 342, kShift},
    {"Shift-F10", "\x1b[21;2~", 349, kShift},
    {"Alt-F3", "\x1b[1;3R", 362, kAlt},
    {"Ctrl-F9 keeps F9's code", "\x1b[20;5~", 323, kCtrl},
    {"Home", "\x1b[H", 327, kNone},
    {"Up", "\x1b[A", 328, kNone},
    {"PgUp", "\x1b[5~", 329, kNone},
    {"Left", "\x1b[D", 331, kNone},
    {"Right", "\x1b[C", 333, kNone},
    {"End", "\x1b[F", 335, kNone},
    {"Down", "\x1b[B", 336, kNone},
    {"PgDn", "\x1b[6~", 337, kNone},
    {"Ins", "\x1b[2~", 338, kNone},
    {"Del", "\x1b[3~", 339, kNone},
    {"application-mode Home", "\x1bOH", 327, kNone},
    {"application-mode Up", "\x1bOA", 328, kNone},
    {"Shift-Left", "\x1b[1;2D", 331, kShift},
    {"Shift-Right", "\x1b[1;2C", 333, kShift},
    {"Shift-Up", "\x1b[1;2A", 328, kShift},
    {"Shift-Down", "\x1b[1;2B", 336, kShift},
    {"Shift-Home", "\x1b[1;2H", 327, kShift},
    {"Shift-End", "\x1b[1;2F", 335, kShift},
    {"Shift-Del", "\x1b[3;2~", 339, kShift},
    {"Shift-Ins", "\x1b[2;2~", 338, kShift},
    {"Ctrl-Right", "\x1b[1;5C", 372, kCtrl},
    {"Ctrl-Left", "\x1b[1;5D", 371, kCtrl},
    {"Ctrl-PgDn", "\x1b[6;5~", 374, kCtrl},
    {"Ctrl-PgUp", "\x1b[5;5~", 388, kCtrl},
    {"Alt-F",
     "\x1b"
     "f",
     289, kAlt},
    {"Alt-X", "\x1bx", 301, kAlt},
    {"Alt-M", "\x1bm", 306, kAlt},
    {"Alt-Q", "\x1bq", 272, kAlt},
    {"Alt-Z", "\x1bz", 300, kAlt},
    {"Alt-A",
     "\x1b"
     "a",
     286, kAlt},
    {"Alt-Shift-X", "\x1bX", 301, kAlt},
    {"Alt-1",
     "\x1b"
     "1",
     376, kAlt},
    {"Ctrl-B", "\x02", 2, kCtrl},
    {"Ctrl-E", "\x05", 5, kCtrl},
    {"Ctrl-H", "\x08", 8, kCtrl},
    {"Ctrl-L", "\x0c", 12, kCtrl},
    {"Ctrl-Q", "\x11", 17, kCtrl},
    {"Ctrl-V", "\x16", 22, kCtrl},
    {"Ctrl-X", "\x18", 24, kCtrl},
    {"Ctrl-Y", "\x19", 25, kCtrl},
    {"Ctrl-C (the break)", "\x03", 3, kCtrl},
    {"Backspace", "\x7f", 8, kNone},
    {"Tab", "\t", 9, kNone},
    {"Shift-Tab", "\x1b[Z", 271, kShift},
    {"Enter", "\r", 13, kNone},
    {"Esc alone", "\x1b", 27, kNone},
    {"letter", "a", 'a', kNone},
    {"capital", "Q", 'Q', kNone},
    {"tilde", "~", '~', kNone},
    {"space", " ", ' ', kNone},
    {"umlaut in UTF-8", "\xc3\xa4", 0x84, kNone},
    {"e acute in UTF-8", "\xc3\xa9", 0x82, kNone},
    {"light shade in UTF-8", "\xe2\x96\x91", 0xB0, kNone},
    {"euro sign has no glyph", "\xe2\x82\xac", '?', kNone},
    {"tmux Home", "\x1b[1~", 327, kNone},
    {"tmux End", "\x1b[4~", 335, kNone},
    {"Shift-F3 as F15", "\x1b[28~", 342, kShift},
    // xterm modifyOtherKeys level 2.
    {"mok Ctrl-V", "\x1b[27;5;118~", 22, kCtrl},
    {"mok Ctrl-I", "\x1b[27;5;105~", 9, kCtrl},
    {"mok Ctrl-Tab", "\x1b[27;5;9~", 9, kCtrl},
    {"mok Ctrl-H", "\x1b[27;5;104~", 8, kCtrl},
    {"mok Ctrl-Backspace", "\x1b[27;5;127~", 8, kCtrl},
    {"mok Ctrl-Shift-V", "\x1b[27;6;86~", 22, kCtrl | kShift},
    {"mok Alt-F", "\x1b[27;3;102~", 289, kAlt},
    {"mok Ctrl-Enter", "\x1b[27;5;13~", 10, kCtrl},
    {"mok Shift-A", "\x1b[27;2;65~", 'A', kShift},
    {"mok Ctrl-C", "\x1b[27;5;99~", 3, kCtrl},
    // kitty CSI u.
    {"kitty Esc", "\x1b[27u", 27, kNone},
    {"kitty Ctrl-V", "\x1b[118;5u", 22, kCtrl},
    {"kitty Ctrl-I", "\x1b[105;5u", 9, kCtrl},
    {"kitty Ctrl-Tab", "\x1b[9;5u", 9, kCtrl},
    {"kitty Shift-Tab", "\x1b[9;2u", 271, kShift},
    {"kitty Ctrl-Backspace", "\x1b[127;5u", 8, kCtrl},
    {"kitty Alt-F", "\x1b[102;3u", 289, kAlt},
    {"kitty Alt-X", "\x1b[120;3u", 301, kAlt},
    {"kitty Ctrl-Shift-V", "\x1b[118;6u", 22, kCtrl | kShift},
    {"kitty Ctrl-V with Caps Lock", "\x1b[118;69u", 22, kCtrl},
    {"kitty Ctrl-C", "\x1b[99;5u", 3, kCtrl},
    {"kitty F3", "\x1b[13~", 317, kNone},
    {"kitty Shift-F3", "\x1b[13;2~", 342, kShift},
    {"kitty keypad Enter", "\x1b[57414u", 13, kNone},
    {"kitty keypad Left", "\x1b[57417u", 331, kNone},
    {"kitty keypad 0", "\x1b[57399u", '0', kNone},
};

TEST(KeyDecoding, EveryEncodingGivesThePcKeyCodeAndShiftState) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    // The row for Esc alone needs DecodeKeys to end the wait for more bytes, or the key would stay
    // held back.
    std::vector<KeyEvent> events = DecodeKeys(c.bytes);
    // The count must be right before events[0] is read. A failure here leaves the whole test, so
    // later rows do not run.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, c.code);
    EXPECT_EQ(events[0].shift, c.shift);
  }
}

TEST(KeyDecoding, KeysRunTogetherAreSeparated) {
  // The b stands right behind the final byte of Up and must come out as a key of its own.
  std::vector<KeyEvent> events = DecodeKeys("a\x1b[Ab\x1b[1;2R\r");
  std::vector<uint16_t> codes;
  for (const KeyEvent& e : events) codes.push_back(e.code);
  EXPECT_EQ(codes, (std::vector<uint16_t>{'a', 328, 'b', 342, 13}));
}

TEST(KeyDecoding, TwoQuickEscPressesStayTwoKeys) {
  // Esc before a key normally means Alt, so these two bytes could be taken for a single Alt-Esc.
  std::vector<KeyEvent> events = DecodeKeys("\x1b\x1b");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].code, 27);
  EXPECT_EQ(events[1].code, 27);
}

// In this older report ESC [ M is followed by exactly three bytes for button, column and row. Here
// they are a space and two exclamation marks, so x is the first byte after the report.
TEST(KeyDecoding, ReportsThatAreNoKeysAreDropped) {
  // A mouse report yields no key; the key after it does.
  std::vector<KeyEvent> events = DecodeKeys("\x1b[M !!x");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, 'x');
}

TEST(KeyDecoding, SequenceSplitAcrossReadsWaitsForTheRest) {
  KeyDecoder decoder;
  decoder.Push("\x1b[");
  // ESC [ could also be Alt-[, so the decoder must hold it back and not guess.
  EXPECT_FALSE(decoder.Next().has_value());
  EXPECT_TRUE(decoder.Incomplete());
  decoder.Push("1;5C");
  std::optional<KeyEvent> event = decoder.Next();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->code, 372);
  EXPECT_FALSE(decoder.Incomplete());
}

TEST(KeyDecoding, LoneEscBecomesEscWhenFlushed) {
  KeyDecoder decoder;
  decoder.Push("\x1b");
  EXPECT_FALSE(decoder.Next().has_value());
  EXPECT_TRUE(decoder.Incomplete());
  // The bytes alone cannot tell an Esc key from the start of a sequence; with Flush the caller
  // says that nothing more is coming.
  decoder.Flush();
  std::optional<KeyEvent> event = decoder.Next();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->code, 27);
  EXPECT_EQ(event->shift, 0);
}

TEST(KeyDecoding, LongPasteIsDecodedWhole) {
  // Far more than libtermkey's default buffer of 256 bytes holds, so input that does not fit at
  // once must not be lost.
  std::string text(1000, 'z');
  EXPECT_EQ(DecodeKeys(text).size(), 1000u);
}

// A CSI sequence that libtermkey 0.22 cannot read safely is no key (one with an
// intermediate byte crashes it): it is dropped, whatever surrounds it, and the keys
// around it arrive.
TEST(KeyDecoding, CsiSequencesLibtermkeyCannotReadAreDropped) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Intermediate bytes are those from space to "/" between the parameters and the final byte. The
  // large numbers are chosen by what they would turn into: 1114112 is one past the last code point
  // 0x10FFFF, 4294967393 is 2^32 + 97 and would wrap to the letter a, and 4294967301 is 2^32 + 5
  // and would wrap to the modifier for Ctrl.
  const Case cases[] = {
      {"no parameters", "\x1b[/H"},
      {"parameters", "\x1b[1;2$A"},
      {"private parameters", "\x1b[?1 Z"},
      {"two intermediates", "\x1b[ !S"},
      {"8-bit CSI", "\x9b/H"},
      {"Esc prefix", "\x1b\x1b[/H"},
      {"two Esc prefixes", "\x1b\x1b\x1b\x9b/P"},
      {"control byte inside", "\x1b[\x01/C"},
      // libtermkey reads before a table for these and gives a key of an unset symbol.
      {"CSI u without a code", "\x1b[;5u"},
      {"CSI u with a control byte among its numbers", "\x1b[1\x01;5u"},
      {"modifyOtherKeys without a code", "\x1b[27;5~"},
      {"modifyOtherKeys with an empty code", "\x1b[27;5;~"},
      // A number past the last code point overflows libtermkey's int: a code point
      // below zero, read before a table (found by the terminal fuzzer; it crashed).
      {"modifyOtherKeys with a code past int", "\x1b[27;5;0510555555555555555550~"},
      {"modifyOtherKeys with a code past the last code point", "\x1b[27;5;1114112~"},
      {"CSI u with a code past int", "\x1b[4294967393;5u"},
      {"a key's modifier past int", "\x1b[1;4294967301A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each sequence comes twice in a row, so that the decoder's state after dropping one is tested
    // on the next.
    std::vector<KeyEvent> events = DecodeKeys("a" + c.bytes + c.bytes + "b");
    std::vector<uint16_t> codes;
    for (const KeyEvent& e : events) codes.push_back(e.code);
    EXPECT_EQ(codes, (std::vector<uint16_t>{'a', 'b'}));
  }
}

// For these bytes libtermkey hands back a key whose type it never set (found by the
// terminal fuzzer; the sanitizers see the read of the unset field).
TEST(KeyDecoding, AKeyLibtermkeyLeftUnsetIsNoKey) {
  // The literal is split to keep the 2 out of the hex escape. The last byte, D0, starts a two-byte
  // UTF-8 character that never gets its second byte.
  const std::string bytes =
      "\x1bO\x1b[=64;PM\x1b[<64;P\x1b"
      "2\xd0";
  for (const KeyEvent& e : DecodeKeys(";5\x11" + bytes)) {
    // Which keys come out is left open. Each must be of a known kind: a character or extended code
    // below 0x200, a paste or a mouse event.
    EXPECT_TRUE(e.code < 0x200 || e.code == kPasteKeyCode || IsMouseEvent(e)) << e.code;
  }
}

TEST(KeyDecoding, AnIntermediateSequenceSplitAcrossReadsIsDropped) {
  KeyDecoder decoder;
  // The cuts fall between all bytes of the sequence, so the decoder has to remember across reads
  // that it is inside one; otherwise "/" and H would arrive as typed keys.
  for (std::string_view part : {"x\x1b", "[", "/", "H", "\x1b[A"}) decoder.Push(part);
  decoder.Flush();
  std::vector<uint16_t> codes;
  while (std::optional<KeyEvent> event = decoder.Next()) codes.push_back(event->code);
  EXPECT_EQ(codes, (std::vector<uint16_t>{'x', 328}));
}

// 9B is the one-byte form of ESC [, but the same value also occurs as a continuation byte in
// UTF-8, so its meaning depends on the bytes before it.
TEST(KeyDecoding, AC1CsiAfterAUtf8CharacterIsReadAsEscBracket) {
  // libtermkey took this 9B for a CSI of its own and crashed on the "/".
  std::vector<KeyEvent> events = DecodeKeys(
      "[\x9b\xbd\x9b/Hx\xe0\xac\xbd\x9b/H\x9b"
      "Ay");
  std::vector<uint16_t> codes;
  for (const KeyEvent& e : events) codes.push_back(e.code);
  // What the stray bytes near the start become is not fixed, so the checks count from both ends;
  // this keeps the index size - 2 in range.
  ASSERT_GE(codes.size(), 4u);
  EXPECT_EQ(codes.front(), '[');
  EXPECT_EQ(codes[codes.size() - 2], 328);  // 9B A is Up, as ESC [ A
  EXPECT_EQ(codes.back(), 'y');
  // After the UTF-8 character the 9B starts a sequence with an intermediate: dropped.
  const auto x = std::find(codes.begin(), codes.end(), uint16_t{'x'});
  ASSERT_NE(x, codes.end());
  EXPECT_EQ(codes.end() - x, 4);  // x, the character, Up, y
}

TEST(KeyDecoding, ASequenceAfterACsiLibtermkeyDoesNotKnowIsCheckedToo) {
  // libtermkey takes the ESC [ of "ESC [ I" alone and skips the I before the next key;
  // the sequence with an intermediate byte after it must still be dropped.
  std::vector<KeyEvent> events = DecodeKeys("a\x1b[I\x1b[/\x03H\x1b[/Ab");
  std::vector<uint16_t> codes;
  for (const KeyEvent& e : events) codes.push_back(e.code);
  // The 03 inside the dropped sequence would be Ctrl-C on its own and must not show up either.
  EXPECT_EQ(codes, (std::vector<uint16_t>{'a', 'b'}));
}

TEST(KeyDecoding, A9bByteInsideUtf8IsNoSequenceStart) {
  // U+00DB is C3 9B: the 9B continues the character, and "/H" are two typed keys.
  std::vector<KeyEvent> events = DecodeKeys("\xc3\x9b/H");
  // Four bytes give three events, the first being the character itself.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].code, '/');
  EXPECT_EQ(events[2].code, 'H');
}

// One input and the full list of events it must give; column and row are 0 for events that are
// keys.
struct MouseCase {
  const char* name;
  std::string bytes;
  std::vector<KeyEvent> events;
};

TEST(KeyDecoding, MouseReportsBecomeClicksAndWheelTurns) {
  // A report is ESC [ < button ; column ; row, ended by M for a press and m for a release. The
  // button number adds 16 for Ctrl, 32 for motion and 64 for the wheel, so 16 is the left button
  // with Ctrl and 35 is motion without a button. Column 300 must stop at 255; cut to eight bits it
  // would land on 44. In the broken report x is taken as the final byte and goes with it.
  const MouseCase cases[] = {
      {"press and release are one click",
       "\x1b[<0;30;5M\x1b[<0;30;5m",
       {{kMouseClickCode, 0, 30, 5}}},
      {"wheel up and down",
       "\x1b[<64;3;4M\x1b[<65;80;25M",
       {{kMouseWheelUpCode, 0, 3, 4}, {kMouseWheelDownCode, 0, 80, 25}}},
      {"a click with Ctrl held is a click", "\x1b[<16;7;8M", {{kMouseClickCode, 0, 7, 8}}},
      {"right and middle buttons and motion count for nothing",
       "\x1b[<2;1;1M\x1b[<1;1;1M\x1b[<32;5;5M\x1b[<35;5;5Mx",
       {{'x', 0, 0, 0}}},
      {"keys around a click keep their order",
       "a\x1b[<0;2;3Mb\x1b[A",
       {{'a', 0, 0, 0}, {kMouseClickCode, 0, 2, 3}, {'b', 0, 0, 0}, {328, 0, 0, 0}}},
      {"a far cell is kept in range", "\x1b[<0;300;2M", {{kMouseClickCode, 0, 255, 2}}},
      {"a broken report is dropped, the key after it kept", "\x1b[<0;5xy", {{'y', 0, 0, 0}}},
  };
  for (const MouseCase& c : cases) {
    const std::vector<KeyEvent> events = DecodeKeys(c.bytes);
    ASSERT_EQ(events.size(), c.events.size()) << c.name;
    for (size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].code, c.events[i].code) << c.name << " " << i;
      EXPECT_EQ(events[i].column, c.events[i].column) << c.name << " " << i;
      EXPECT_EQ(events[i].row, c.events[i].row) << c.name << " " << i;
    }
  }
}

TEST(KeyDecoding, AMouseReportSplitAcrossReadsWaitsForItsRest) {
  // The report has 10 bytes, so cuts 1 to 9 leave at least one byte on each side, from a bare Esc
  // up to a report that lacks only its M.
  for (size_t cut = 1; cut < 10; ++cut) {
    const std::string report = "\x1b[<0;12;7M";
    KeyDecoder decoder;
    decoder.Push(report.substr(0, cut));
    EXPECT_FALSE(decoder.Next().has_value()) << cut;
    EXPECT_TRUE(decoder.Incomplete()) << cut;
    decoder.Push(report.substr(cut));
    std::optional<KeyEvent> event = decoder.Next();
    ASSERT_TRUE(event.has_value()) << cut;
    EXPECT_EQ(event->code, kMouseClickCode) << cut;
    EXPECT_EQ(event->column, 12) << cut;
    // The press alone made the click, and nothing of the report may remain to be read as keys.
    EXPECT_FALSE(decoder.Next().has_value()) << cut;
    EXPECT_FALSE(decoder.Incomplete()) << cut;
  }
}

// A bracketed paste is one event whose text is taken from the decoder; keys before and
// after it keep their order, and markers cut by the end of a read are put together.
TEST(BracketedPaste, BecomesOneEventWithItsTextInOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> reads;
  };
  const Case cases[] = {
      {"one read", {"a\x1b[200~line 1\rline 2\x1b[201~b"}},
      {"start marker split", {"a\x1b[2", "00~line 1\rline 2\x1b[201~b"}},
      {"end marker split", {"a\x1b[200~line 1\rli", "ne 2\x1b[20", "1~b"}},
      {"byte by byte", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> reads = c.reads;
    // The row without reads stands for the same input cut into single bytes.
    if (reads.empty()) {
      for (char byte : std::string("a\x1b[200~line 1\rline 2\x1b[201~b"))
        reads.emplace_back(1, byte);
    }
    KeyDecoder decoder;
    for (const std::string& read : reads) decoder.Push(read);
    decoder.Flush();
    std::vector<uint16_t> codes;
    while (auto event = decoder.Next()) codes.push_back(event->code);
    EXPECT_EQ(codes, (std::vector<uint16_t>{'a', kPasteKeyCode, 'b'})) << c.name;
    // The text stays in the decoder until it is taken, here after all events have been read. Its
    // carriage return stays as it is and does not become an Enter key.
    EXPECT_EQ(decoder.TakePaste(), "line 1\rline 2") << c.name;
  }
}

TEST(BracketedPaste, ALoneEscStillArrivesAfterTheWait) {
  KeyDecoder decoder;
  decoder.Push("\x1b");
  // Incomplete is asked before any Next, so its answer must already hold right after Push.
  EXPECT_TRUE(decoder.Incomplete());
  EXPECT_FALSE(decoder.Next().has_value());
  decoder.Flush();
  auto event = decoder.Next();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->code, 27);
}

TEST(BracketedPaste, EscapeSequencesInsideAPasteAreText) {
  KeyDecoder decoder;
  // Only the end marker closes a paste; Up and F1 inside it are kept byte for byte.
  decoder.Push("\x1b[200~\x1b[A\x1bOP\x1b[201~");
  auto event = decoder.Next();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->code, kPasteKeyCode);
  EXPECT_FALSE(decoder.Next().has_value());
  EXPECT_EQ(decoder.TakePaste(), "\x1b[A\x1bOP");
}

}  // namespace
}  // namespace morva
