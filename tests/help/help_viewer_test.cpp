// The help window: the topic of the word under the cursor, its frame and captions, the
// scrolling keys, and the failures (no file, no topic).
#include "help/help_viewer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "frame/key_codes.h"
#include "help_fixture.h"

namespace morva {
namespace {

namespace fs = std::filesystem;

// Each test gets its own directory with a help file in it and its own empty HelpState. The viewer
// keeps the loaded text in that state, so a test that needs another text must call WriteHelp
// before its first HelpViewer call.
class HelpViewerTest : public ::testing::Test, public testing::TextFixture {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side out of each other's directory;
    // within one process the tests use the same name in turn, as TearDown removes it.
    directory_ = fs::temp_directory_path() / ("morva_help_" + std::to_string(getpid()));
    fs::create_directories(directory_);
    frame.program_path = directory_.string() + "/";
    WriteHelp(
        "MORVA help\r\nHELP_FILE general\r\n  keys\r\nLDAA   Load A\r\n  A <- M\r\n"
        "LDAB   Load B\r\n  B <- M\r\n");
  }
  void TearDown() override { fs::remove_all(directory_); }
  void WriteHelp(const std::string& text) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the viewer reads it. Binary mode keeps each CR LF as written.
    std::ofstream(directory_ / kHelpFileName, std::ios::binary) << text;
  }

  fs::path directory_;
  HelpState help;
};

// The key starts with an LF so that it matches only at the start of a line. On a TAB or blank the
// word behind it counts, so offset 5 in "label ldaa" gives LDAA. A word is taken from its first
// letter even when the cursor is inside it, and 20 letters are cut to 15.
TEST_F(HelpViewerTest, KeyIsTheWordAroundOrAfterTheCursorInCapitals) {
  struct Case {
    std::string text;
    size_t cursor;
    std::string key;
  } cases[] = {
      {"\tldaa #1", 1, "\nLDAA"},  // first letter
      {"\tldaa #1", 3, "\nLDAA"},  // inside
      {"\tLdAa #1", 0, "\nLDAA"},  // on the TAB before it
      {"label ldaa", 5, "\nLDAA"},
      {"abcdefghijklmnopqrst", 7, "\nABCDEFGHIJKLMNO"},  // 15 characters at most
  };
  for (const Case& c : cases) {
    SetText(c.text, c.cursor);
    EXPECT_EQ(HelpTopicKey(frame.main_buffer.data(), state.cursor), c.key) << c.text;
  }
}

TEST_F(HelpViewerTest, EscRestoresTheScreenExactly) {
  FillScreen();
  const VideoMemory before = frame.video();
  SetText("\tldaa #1\r\n", 2);
  // Scrolling first makes the window redraw its text, so the restore is checked after more than
  // the opening picture.
  console.AddKey(key::kDown);
  console.AddKey(key::kEsc);
  ASSERT_EQ(HelpViewer(frame, state, help), 0);
  EXPECT_EQ(frame.video().cells, before.cells);
  EXPECT_EQ(frame.video().cursor_shape, CursorShape::kNormal);
}

TEST_F(HelpViewerTest, UpAfterOpeningShowsTheLineAboveTheTopic) {
  SetText("\tldab #1\r\n", 2);
  console.AddKey(key::kUp);
  console.SetIdleWaitLimit(1);
  EXPECT_THROW(HelpViewer(frame, state, help), std::runtime_error);
  EXPECT_EQ(Row(52, 18, 7), "LINE: 5");
  EXPECT_EQ(Row(13, 6, 8), "  A <- M");
  EXPECT_EQ(Row(13, 7, 13), "LDAB   Load B");
}

TEST_F(HelpViewerTest, DrawsFrameCaptionsAndLinesBeforeTheFirstKey) {
  SetText("\tldab #1\r\n", 2);
  // No key at all: the window stays open until the fake console gives up, which lets
  // the test read the screen as the window left it.
  console.SetIdleWaitLimit(1);
  EXPECT_THROW(HelpViewer(frame, state, help), std::runtime_error);
  // The border takes columns 12 to 70 and rows 5 to 18, which leaves rows 6 to 17 for text: twelve
  // lines, the step of PgUp and PgDn.
  EXPECT_EQ(CellCharacter(frame.video().At(12, 5)), 0xC9);   // top-left corner
  EXPECT_EQ(CellCharacter(frame.video().At(70, 18)), 0xBC);  // bottom-right corner
  EXPECT_EQ(Attribute(12, 5), 0x70);
  EXPECT_EQ(Row(17, 5, 10), "ESC = EXIT");
  EXPECT_EQ(Attribute(17, 5), 0x71);
  EXPECT_EQ(Row(17, 18, static_cast<int>(help.path.size())).substr(0, 3), help.path.substr(0, 3));
  EXPECT_EQ(Row(52, 18, 7), "LINE: 6");
  EXPECT_EQ(Attribute(52, 18), 0x71);
  EXPECT_EQ(Row(13, 6, 13), "LDAB   Load B");
  EXPECT_EQ(Row(13, 7, 8), "  B <- M");
  EXPECT_EQ(Attribute(13, 6), 0x70);
  EXPECT_EQ(frame.video().cursor_shape, CursorShape::kNone);
}

TEST_F(HelpViewerTest, UpStopsAtTheFirstLine) {
  SetText("ldaa", 0);
  for (int i = 0; i < 5; ++i) console.AddKey(key::kUp);
  console.SetIdleWaitLimit(1);
  EXPECT_THROW(HelpViewer(frame, state, help), std::runtime_error);
  EXPECT_EQ(Row(52, 18, 7), "LINE: 1");
}

// A help text of 40 lines: the last window starts at line 29.
std::string FortyLines() {
  std::string text = "title\r\nHELP_FILE general\r\n";
  for (int line = 3; line <= 40; ++line) {
    if (line == 10)
      text += "ALPHA  a topic\r\n";
    else if (line == 20)
      text += "BETA   a topic\r\n";
    else if (line == 21)
      text += "BRA    a topic\r\n";
    else if (line == 35)
      text += "BSR    a topic\r\n";
    else
      text += "  text " + std::to_string(line) + "\r\n";
  }
  return text;
}

TEST_F(HelpViewerTest, PagingStopsWhereTheLastLineIsOnTheLastRow) {
  WriteHelp(FortyLines());
  struct Case {
    std::vector<uint16_t> keys;
    int first_line;
  } cases[] = {
      {{}, 2},
      {{key::kPgDn}, 14},
      {{key::kPgDn, key::kPgDn, key::kPgDn}, 29},
      {{key::kEnd}, 29},
      {{key::kEnd, key::kDown, key::kPgDn}, 29},
      {{key::kEnd, key::kPgUp}, 17},
      {{key::kEnd, key::kHome}, 1},
      {{key::kPgUp}, 1},
      {{key::kDown, key::kDown}, 4},
  };
  SetText("zzz", 0);
  for (const Case& c : cases) {
    for (uint16_t code : c.keys) console.AddKey(code);
    // One console serves all the cases, so the limit is set from the waits already made; a fixed 1
    // would leave the later cases no wait of their own.
    console.SetIdleWaitLimit(console.waits() + 1);
    EXPECT_THROW(HelpViewer(frame, state, help), std::runtime_error);
    const std::string caption = "LINE: " + std::to_string(c.first_line);
    EXPECT_EQ(Row(52, 18, static_cast<int>(caption.size())), caption) << c.keys.size();
  }
  console.AddKey(key::kEnd);
  console.SetIdleWaitLimit(console.waits() + 1);
  EXPECT_THROW(HelpViewer(frame, state, help), std::runtime_error);
  EXPECT_EQ(Row(13, 17, 9), "  text 40");
}

// Each letter narrows the search from the top: "b" finds BETA at 20, "br" BRA at 21, and Backspace
// goes back to the match of the shorter text. BSR at 35 comes to the top row although paging stops
// at 29. The blank ending each expected caption proves that no further letter was taken.
TEST_F(HelpViewerTest, TypingATopicsFirstLettersGoesToIt) {
  WriteHelp(FortyLines());
  struct Case {
    std::string typed;
    int first_line;
    std::string caption;
  } cases[] = {
      {"b", 20, "TOPIC: B "},    {"br", 21, "TOPIC: BR "},
      {"bs", 35, "TOPIC: BS "},  // near the end: shown at the top
      {"bx", 20, "TOPIC: B "},   // no topic BX: a beep, the letter is not taken
      {"br\b", 20, "TOPIC: B "}, {"al", 10, "TOPIC: AL "},
  };
  SetText("zzz", 0);
  for (const Case& c : cases) {
    for (char letter : c.typed) console.AddKey(letter == '\b' ? key::kBackspace : letter);
    console.SetIdleWaitLimit(console.waits() + 1);
    EXPECT_THROW(HelpViewer(frame, state, help), std::runtime_error);
    const std::string line = "LINE: " + std::to_string(c.first_line);
    EXPECT_EQ(Row(52, 18, static_cast<int>(line.size())), line) << c.typed;
    EXPECT_EQ(Row(30, 5, static_cast<int>(c.caption.size())), c.caption) << c.typed;
  }
  // Another key ends the typing: the caption goes.
  console.AddKey('b');
  console.AddKey(key::kDown);
  console.SetIdleWaitLimit(console.waits() + 1);
  EXPECT_THROW(HelpViewer(frame, state, help), std::runtime_error);
  EXPECT_EQ(Row(52, 18, 8), "LINE: 21");
  EXPECT_EQ(CellCharacter(frame.video().At(30, 5)), 0xCD);
}

TEST_F(HelpViewerTest, UnknownWordOpensTheGeneralTopic) {
  SetText("nothing", 0);
  console.SetIdleWaitLimit(1);
  EXPECT_THROW(HelpViewer(frame, state, help), std::runtime_error);
  EXPECT_EQ(Row(13, 6, 17), "HELP_FILE general");
}

TEST_F(HelpViewerTest, NoTopicAndNoGeneralTopicWritesNotFound) {
  WriteHelp("only a title\r\nLDAA x\r\n");
  SetText("nothing", 0);
  frame.text_attribute = 0x1F;
  // This case returns 1 without waiting for a key: the message goes to row 24 in the frame's own
  // text attribute, and no window is left to close.
  EXPECT_EQ(HelpViewer(frame, state, help), 1);
  EXPECT_EQ(Row(60, 24, 9), "NOT FOUND");
  EXPECT_EQ(Attribute(60, 24), 0x1F);
}

TEST_F(HelpViewerTest, MissingFileSaysWhereItWasLookedForAndIsTriedAgain) {
  fs::remove(directory_ / kHelpFileName);
  // The 60 letters make the path longer than the 50 characters shown of it, so it appears as "..."
  // and its last 50. They also name a directory that does not exist.
  frame.program_path = directory_.string() + "/" + std::string(60, 'n') + "/";  // cut in front
  SetText("ldaa", 0);
  FillScreen();
  const VideoMemory before = frame.video();
  console.SetIdleWaitLimit(1);
  EXPECT_THROW(HelpViewer(frame, state, help), std::runtime_error);
  EXPECT_EQ(Row(14, 6, 35), kHelpMissingMessage);
  const std::string path = HelpFileCandidates(frame).front();
  const std::string first = "..." + path.substr(path.size() - 50);
  EXPECT_EQ(Row(16, 7, static_cast<int>(first.size())), first);
  // The looked-for paths stand one to a row from row 7, so the caption's row depends on their
  // number: with two paths it is row 9.
  EXPECT_EQ(Row(17, 5 + 2 + static_cast<int>(HelpFileCandidates(frame).size()), 9),
            kHelpAnyKeyCaption);
  console.SetIdleWaitLimit(50);
  // The exception left the message on the screen. The old picture must be put back before the
  // second call, or that call would save and restore the message instead.
  frame.video() = before;
  console.AddKey(' ');
  EXPECT_EQ(HelpViewer(frame, state, help), -1);
  EXPECT_EQ(frame.video().cells, before.cells);
  EXPECT_EQ(console.PendingKeys(), 0u);
  frame.program_path = directory_.string() + "/";
  // A failed load leaves nothing behind that blocks the next one: once the file exists, the same
  // HelpState loads it.
  WriteHelp("t\r\nLDAA x\r\n");
  console.AddKey(key::kEsc);
  EXPECT_EQ(HelpViewer(frame, state, help), 0);
}

TEST_F(HelpViewerTest, TextStaysInMemoryAfterTheFileIsRemoved) {
  SetText("ldaa", 0);
  console.AddKey(key::kEsc);
  ASSERT_EQ(HelpViewer(frame, state, help), 0);
  // With the file gone, the second call can succeed only from the text held in the HelpState.
  fs::remove(directory_ / kHelpFileName);
  console.AddKey(key::kEsc);
  EXPECT_EQ(HelpViewer(frame, state, help), 0);
}

TEST_F(HelpViewerTest, PrefixKeyOpensTheFirstLineBeginningWithIt) {
  ASSERT_EQ(LoadHelpText(frame, help), 0);
  EXPECT_EQ(FindHelpTopicLine(help.text, "\nLDA"), 4);  // LDAA comes first
}

}  // namespace
}  // namespace morva
