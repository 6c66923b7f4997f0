// The renderer: PC attributes as SGR, only changed cells sent, and what a terminal
// shows after the bytes equal the video memory cell for cell.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "emulated_terminal.h"
#include "platform/screen_renderer.h"

namespace morva {
namespace {

using testing::EmulatedTerminal;

struct SgrCase {
  int from;
  uint8_t to;
  const char* expected;
};

TEST(AttributeSgr, MapsPcColoursToAnsiAndOnlySendsWhatChanges) {
  const SgrCase cases[] = {
      {-1, 0x1F, "\x1b[0;97;44m"},    // white on blue
      {-1, 0x07, "\x1b[0;37;40m"},    // light grey on black
      {-1, 0x70, "\x1b[0;30;47m"},    // black on light grey
      {-1, 0x74, "\x1b[0;31;47m"},    // red on light grey
      {-1, 0x4F, "\x1b[0;97;41m"},    // white on red
      {-1, 0x3E, "\x1b[0;93;46m"},    // yellow on cyan
      {-1, 0x06, "\x1b[0;33;40m"},    // brown
      {-1, 0x08, "\x1b[0;90;40m"},    // dark grey
      {-1, 0x25, "\x1b[0;35;42m"},    // magenta on green
      {-1, 0x9E, "\x1b[0;93;44;5m"},  // blinking
      {0x1F, 0x1E, "\x1b[93m"},      {0x1E, 0x3E, "\x1b[46m"}, {0x1F, 0x70, "\x1b[30;47m"},
      {0x9E, 0x1E, "\x1b[25m"},      {0x1E, 0x9E, "\x1b[5m"},  {0x1F, 0x1F, ""},
  };
  for (const SgrCase& c : cases) {
    SCOPED_TRACE(c.to);
    EXPECT_EQ(AttributeSgr(c.from, c.to, false), c.expected);
  }
}

TEST(AttributeSgr, TruecolorUsesTheCgaPalette) {
  EXPECT_EQ(AttributeSgr(-1, 0x1E, true), "\x1b[0;38;2;255;255;85;48;2;0;0;170m");
  EXPECT_EQ(AttributeSgr(0x1E, 0x16, true), "\x1b[38;2;170;85;0m");
}

VideoMemory PatternScreen() {
  VideoMemory video;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      uint8_t character = static_cast<uint8_t>((row * 7 + column * 3) & 0xFF);
      uint8_t attribute = static_cast<uint8_t>(column < 40 ? 0x1F : (row % 2 ? 0x3E : 0x70));
      video.At(column, row) = MakeCell(character, attribute);
    }
  }
  return video;
}

void ExpectTerminalShows(const EmulatedTerminal& terminal, const VideoMemory& video) {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      uint16_t cell = video.At(column, row);
      // 0x00 and the blank look alike on every terminal.
      if (CellCharacter(cell) == 0) cell = MakeCell(' ', CellAttribute(cell));
      ASSERT_EQ(terminal.PcCellAt(column, row), cell) << "at " << column << "," << row;
    }
  }
  if (video.cursor_shape == CursorShape::kNormal) {
    EXPECT_EQ(terminal.Cursor(), std::make_pair(video.cursor_column, video.cursor_row));
  }
}

TEST(RenderChanges, FirstFrameDrawsEveryGlyphAndColour) {
  for (bool truecolor : {false, true}) {
    VideoMemory video = PatternScreen();
    video.cursor_column = 17;
    video.cursor_row = 9;
    EmulatedTerminal terminal;
    RenderResult result = RenderChanges(TerminalFrame{}, video, RenderOptions{truecolor});
    terminal.Write(result.bytes);
    ExpectTerminalShows(terminal, video);
    EXPECT_TRUE(result.shown.valid);
  }
}

TEST(RenderChanges, RandomChangesLeaveTheTerminalEqualToTheVideoMemory) {
  std::mt19937 random(1234);
  VideoMemory video = PatternScreen();
  EmulatedTerminal terminal;
  TerminalFrame shown;
  for (int round = 0; round < 200; ++round) {
    int changes = round % 5 == 0 ? 300 : static_cast<int>(random() % 6);
    for (int i = 0; i < changes; ++i) {
      size_t index = random() % video.cells.size();
      uint8_t attribute = static_cast<uint8_t>(random() % 4 == 0 ? random() : 0x1F);
      video.cells[index] = MakeCell(static_cast<uint8_t>(random()), attribute);
    }
    // Every other round the cursor stays put, as it does while a panel is refreshed.
    if (round % 2 == 0) {
      video.cursor_column = 1 + static_cast<int>(random() % kScreenColumns);
      video.cursor_row = 1 + static_cast<int>(random() % kScreenRows);
      video.cursor_shape = random() % 3 == 0 ? CursorShape::kNone : CursorShape::kNormal;
    }
    RenderResult result = RenderChanges(shown, video, RenderOptions{});
    terminal.Write(result.bytes);
    shown = result.shown;
    SCOPED_TRACE(round);
    ExpectTerminalShows(terminal, video);
  }
}

TEST(RenderChanges, NothingChangedSendsNothing) {
  VideoMemory video = PatternScreen();
  TerminalFrame shown = RenderChanges(TerminalFrame{}, video, RenderOptions{}).shown;
  EXPECT_EQ(RenderChanges(shown, video, RenderOptions{}).bytes, "");
  video.cursor_shape = CursorShape::kNone;
  shown = RenderChanges(shown, video, RenderOptions{}).shown;
  video.cursor_column = 50;  // a hidden cursor's position does not matter
  EXPECT_EQ(RenderChanges(shown, video, RenderOptions{}).bytes, "");
}

TEST(RenderChanges, TypingOneCharacterSendsItsPositionAndGlyphOnly) {
  VideoMemory video = PatternScreen();
  video.cursor_column = 20;
  video.cursor_row = 5;
  TerminalFrame shown = RenderChanges(TerminalFrame{}, video, RenderOptions{}).shown;
  // The first key also switches the colours from those the full redraw ended with.
  video.At(20, 5) = MakeCell('x', 0x1F);
  video.cursor_column = 21;
  RenderResult first = RenderChanges(shown, video, RenderOptions{});
  EXPECT_EQ(first.bytes, "\x1b[97;44mx");
  video.At(21, 5) = MakeCell('y', 0x1F);
  video.cursor_column = 22;
  EXPECT_EQ(RenderChanges(first.shown, video, RenderOptions{}).bytes, "y");
}

TEST(RenderChanges, ACellFarFromAStillCursorCostsAtMostTwentyBytes) {
  VideoMemory video = PatternScreen();
  video.cursor_column = 1;
  video.cursor_row = 1;
  EmulatedTerminal terminal;
  RenderResult first = RenderChanges(TerminalFrame{}, video, RenderOptions{});
  terminal.Write(first.bytes);
  // A box-drawing glyph in new colours in the far corner, then another colour next to it:
  // the colours the cursor restore brings back must be known to the next frame.
  video.At(80, 25) = MakeCell(0xBC, 0x4E);
  RenderResult corner = RenderChanges(first.shown, video, RenderOptions{});
  EXPECT_LE(corner.bytes.size(), 20u);
  terminal.Write(corner.bytes);
  ExpectTerminalShows(terminal, video);
  video.At(79, 25) = MakeCell('x', 0x4E);
  RenderResult next = RenderChanges(corner.shown, video, RenderOptions{});
  terminal.Write(next.bytes);
  ExpectTerminalShows(terminal, video);
}

TEST(RenderChanges, HidingAndShowingTheCursorIsSentOnce) {
  VideoMemory video = PatternScreen();
  TerminalFrame shown = RenderChanges(TerminalFrame{}, video, RenderOptions{}).shown;
  video.cursor_shape = CursorShape::kNone;
  RenderResult hidden = RenderChanges(shown, video, RenderOptions{});
  EXPECT_EQ(hidden.bytes, "\x1b[?25l");
  video.cursor_shape = CursorShape::kNormal;
  video.cursor_column = 3;
  video.cursor_row = 4;
  EXPECT_EQ(RenderChanges(hidden.shown, video, RenderOptions{}).bytes, "\x1b[4;3H\x1b[?25h");
}

TEST(RenderChanges, WiderTerminalKeepsTheScreenTopLeft) {
  VideoMemory video = PatternScreen();
  EmulatedTerminal terminal(30, 100);
  terminal.Write("\x1b[?7l");  // the console turns autowrap off
  TerminalFrame shown;
  for (int round = 0; round < 3; ++round) {
    video.At(80, 3) = MakeCell(static_cast<uint8_t>('a' + round), 0x4F);
    video.At(1, 4) = MakeCell(static_cast<uint8_t>('A' + round), 0x4F);
    RenderResult result = RenderChanges(shown, video, RenderOptions{});
    terminal.Write(result.bytes);
    shown = result.shown;
    ExpectTerminalShows(terminal, video);
    EXPECT_EQ(terminal.CharacterAt(81, 3), U' ');
  }
}

// Frames made of few characters and colours, with long blank runs: erasing, the
// erase-then-write of a stretch and every kind of cursor move get exercised, and the
// terminal must end up showing the video memory (erased cells in their background).
TEST(RenderChanges, BlankRunsAndShortMovesLeaveTheTerminalEqualToTheVideoMemory) {
  std::mt19937 random(99);
  VideoMemory video;
  EmulatedTerminal terminal;
  terminal.Write("\x1b[?7l");  // the console turns autowrap off
  TerminalFrame shown;
  const uint8_t attributes[] = {0x1F, 0x3F, 0x70};
  for (int round = 0; round < 300; ++round) {
    const int stretches = static_cast<int>(random() % 4);
    for (int i = 0; i < stretches; ++i) {
      const int row = 1 + static_cast<int>(random() % kScreenRows);
      const int first = 1 + static_cast<int>(random() % kScreenColumns);
      const int length = 1 + static_cast<int>(random() % 60);
      const uint8_t attribute = attributes[random() % 3];
      for (int column = first; column < first + length && column <= kScreenColumns; ++column) {
        const uint8_t character =
            random() % 5 == 0 ? static_cast<uint8_t>('a' + random() % 3) : ' ';
        video.At(column, row) = MakeCell(character, attribute);
      }
    }
    video.cursor_column = 1 + static_cast<int>(random() % kScreenColumns);
    video.cursor_row = 1 + static_cast<int>(random() % kScreenRows);
    RenderResult result = RenderChanges(shown, video, RenderOptions{});
    terminal.Write(result.bytes);
    shown = result.shown;
    SCOPED_TRACE(round);
    ExpectTerminalShows(terminal, video);
  }
}

struct LineCase {
  const char* name;
  const char* text;   // the line's characters in columns 13-57
  size_t most_bytes;  // what drawing it in new colours may cost at most
};

// The cursor line of the source window moving down: the old line goes back to the
// window's colours, the new one gets the highlight. Blanks are erased, not written.
TEST(RenderChanges, ALineInNewColoursErasesItsBlanks) {
  const LineCase cases[] = {
      // Written cell by cell each would cost 45 bytes and the colours.
      {"empty line", "", 17},
      {"short code line", "        INCB", 25},
      {"code and comment", "NEXT    JSR  SQUARE   A = B * B", 48},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    VideoMemory video;
    for (int column = 13; column <= 57; ++column) video.At(column, 10) = MakeCell(' ', 0x1F);
    for (size_t i = 0; c.text[i] != '\0'; ++i) {
      video.At(13 + static_cast<int>(i), 10) = MakeCell(static_cast<uint8_t>(c.text[i]), 0x1F);
    }
    video.cursor_column = 13;
    video.cursor_row = 10;
    EmulatedTerminal terminal;
    RenderResult first = RenderChanges(TerminalFrame{}, video, RenderOptions{});
    terminal.Write(first.bytes);
    for (int column = 13; column <= 57; ++column) {
      video.At(column, 10) = MakeCell(CellCharacter(video.At(column, 10)), 0x3F);
    }
    RenderResult highlighted = RenderChanges(first.shown, video, RenderOptions{});
    terminal.Write(highlighted.bytes);
    ExpectTerminalShows(terminal, video);
    EXPECT_LE(highlighted.bytes.size(), c.most_bytes)
        << ::testing::PrintToString(highlighted.bytes);
  }
}

struct MoveCase {
  int from_column, from_row, to_column, to_row;
  const char* expected;
};

// The cursor goes where the next cell is by the shortest sequence that gets it there.
TEST(RenderChanges, TheCursorMovesByTheShortestSequence) {
  const MoveCase cases[] = {
      {30, 10, 30, 11, "\n"},          // one row down: a line feed (output is raw)
      {30, 10, 30, 9, "\x1b[A"},       // one row up
      {30, 10, 27, 10, "\b\b\b"},      // a few columns back
      {30, 10, 1, 10, "\r"},           // the left edge
      {70, 10, 13, 11, "\n\x1b[13G"},  // the start of the next line
      {30, 3, 40, 20, "\x1b[20;40H"},  // far away: absolute
  };
  for (const MoveCase& c : cases) {
    VideoMemory video;
    video.cursor_column = c.from_column;
    video.cursor_row = c.from_row;
    TerminalFrame shown = RenderChanges(TerminalFrame{}, video, RenderOptions{}).shown;
    video.cursor_column = c.to_column;
    video.cursor_row = c.to_row;
    EmulatedTerminal terminal;
    EXPECT_EQ(RenderChanges(shown, video, RenderOptions{}).bytes, c.expected)
        << c.to_column << "," << c.to_row;
  }
}

// Typing: the character goes in at the cursor in the line's colours and the column
// counter of the status line (other colours, far away) changes with every key. Once the
// same spot was jumped to twice, it is in the terminal's save slot: ESC 8 takes the
// cursor there with the counter's colours in two bytes.
TEST(RenderChanges, ASpotThatChangesWithEveryKeyIsReachedThroughTheSaveSlot) {
  VideoMemory video;
  for (int column = 61; column <= 75; ++column) video.At(column, 16) = MakeCell('0', 0x70);
  video.cursor_column = 30;
  video.cursor_row = 11;
  EmulatedTerminal terminal;
  RenderResult frame = RenderChanges(TerminalFrame{}, video, RenderOptions{});
  terminal.Write(frame.bytes);
  for (int key = 0; key < 8; ++key) {
    SCOPED_TRACE(key);
    video.At(30 + key, 11) = MakeCell('x', 0x3F);
    // The column counter 26, 27, ... : from 29 to 30 its tens change too.
    const int counter = 26 + key;
    video.At(74, 16) = MakeCell(static_cast<uint8_t>('0' + counter / 10), 0x70);
    video.At(75, 16) = MakeCell(static_cast<uint8_t>('0' + counter % 10), 0x70);
    video.cursor_column = 31 + key;
    frame = RenderChanges(frame.shown, video, RenderOptions{});
    terminal.Write(frame.bytes);
    ExpectTerminalShows(terminal, video);
    // The colours, the character, ESC 8, the digit and the jump back: 20 bytes (two
    // more for the tens, reached from the slot with a backspace); a jump there and the
    // colours would be 14 more.
    if (key >= 3) {
      EXPECT_LE(frame.bytes.size(), counter % 10 == 0 ? 22u : 20u)
          << ::testing::PrintToString(frame.bytes);
    }
  }
}

}  // namespace
}  // namespace morva
