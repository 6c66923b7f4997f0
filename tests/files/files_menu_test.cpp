// The files menu and the file keys: the highlight and its wrap, the hot keys, each
// item's result, the one-tick debounce, and the file keys' hand-over of a chosen name.
#include <gtest/gtest.h>

#include "files/file_keys.h"
#include "files/pick_list.h"
#include "files_fixture.h"
#include "frame/key_codes.h"

namespace morva {
namespace {

// Queues keys on the fake console and then runs FilesMenu or FileKeyHandler, so the whole dialogue
// is laid down before the call. The result value, the current file name, the modified mark and the
// files on disk tell what happened. Keys that the menu itself reads one after another need times
// apart from each other, which SpacedKeys gives them, while a key for the save question or the
// name field can follow at once. MenuAndStop is for looking at the open menu: it lets the keys run
// out and catches the exception.
class FilesMenuTest : public ::testing::Test, public testing::FilesFixture {
 protected:
  FilesMenuTest() {
    runner.run_shell = [this](const std::string&) {
      ++shells;
      menu_row_during_shell = Row(2, 3, 4);
      return ProgramOutcome{true, ""};
    };
  }
  FileKeyResult Menu() { return FilesMenu(frame, state, runner); }
  // Runs the menu until its keys run out, leaving it on screen.
  void MenuAndStop() {
    // The limit is set from the waits already counted, so the helper also works when a test calls
    // it repeatedly.
    console.SetIdleWaitLimit(console.waits() + 2);
    EXPECT_THROW(Menu(), std::runtime_error);
  }
  int HighlightedRow() {
    // The eight items stand in rows 3 to 10; both ends of the bar, columns 2 and 18, must be lit,
    // and 0 means that no row is.
    for (int row = 3; row <= 10; ++row) {
      if (Attribute(2, row) == 0x0F && Attribute(18, row) == 0x0F) return row;
    }
    return 0;
  }
  // Keys spaced two ticks apart, so that the debounce lets each of them through.
  void SpacedKeys(std::initializer_list<uint16_t> codes) {
    // A tick lasts about 55 ms, so 120 ms is a little over two. Counting starts from the clock's
    // present time, which need not be zero.
    int64_t at = clock.NowMilliseconds();
    for (uint16_t code : codes) {
      console.AddKey(code, 0, at);
      at += 120;
    }
  }

  ProgramRunner runner;
  int shells{0};
  std::string menu_row_during_shell;
};

TEST_F(FilesMenuTest, DrawnAtItsPlaceWithLoadHighlighted) {
  MenuAndStop();
  EXPECT_EQ(Character(1, 2), 0xC9);
  EXPECT_EQ(Row(2, 3, 17), "Load           F3");
  EXPECT_EQ(HighlightedRow(), 3);
  EXPECT_EQ(Attribute(1, 3), 0x70);  // the frame keeps its colour
  EXPECT_EQ(Attribute(2, 4), 0x74);  // the P of Pick-List
  EXPECT_EQ(frame.video().cursor_shape, CursorShape::kNone);
}

TEST_F(FilesMenuTest, UpAndDownWrapAround) {
  struct Case {
    std::vector<uint16_t> keys;
    int row;
  } cases[] = {
      {{key::kUp}, 10},
      {{key::kUp, key::kDown}, 3},
      {{key::kDown, key::kDown}, 5},
      {{key::kUp, key::kUp, key::kUp}, 8},
  };
  // The menu opens anew with the highlight on row 3 for each case; three Ups then go 10, 9, 8.
  for (const Case& c : cases) {
    int64_t at = clock.NowMilliseconds();
    for (uint16_t code : c.keys) {
      console.AddKey(code, 0, at);
      at += 120;
    }
    MenuAndStop();
    EXPECT_EQ(HighlightedRow(), c.row);
  }
}

TEST_F(FilesMenuTest, KeysWithinOneTickOfAHandledKeyAreDropped) {
  // Three Downs at once: the first moves the highlight, the others fall in the tick.
  console.AddKey(key::kDown);
  console.AddKey(key::kDown);
  console.AddKey(key::kDown);
  MenuAndStop();
  // One step down from row 3. Without the debounce the three keys would end on row 6.
  EXPECT_EQ(HighlightedRow(), 4);
}

TEST_F(FilesMenuTest, EscClosesAndRestoresTheScreen) {
  FillScreen();
  const VideoMemory before = frame.video();
  console.AddKey(key::kEsc);
  EXPECT_EQ(Menu(), FileKeyResult::kNothingDone);
  EXPECT_EQ(frame.video().cells, before.cells);
  EXPECT_EQ(frame.video().cursor_shape, CursorShape::kNormal);
}

TEST_F(FilesMenuTest, NewNamesTheDefaultSource) {
  for (uint16_t code : {uint16_t{'n'}, uint16_t{'N'}}) {
    frame.current_file_name = "OLD.ASS";
    // The document is unmodified, so New asks nothing and one key is enough.
    console.AddKey(code);
    EXPECT_EQ(Menu(), FileKeyResult::kFileOpened);
    EXPECT_EQ(frame.current_file_name, "DATEI1.ASS");
  }
}

TEST_F(FilesMenuTest, NewOnAModifiedDocumentAsksFirst) {
  SetText("text\r\n");
  frame.current_file_name = "OLD.ASS";
  state.modified = 1;
  console.AddKey('n');  // New
  console.AddKey('n');  // VERIFY: no
  EXPECT_EQ(Menu(), FileKeyResult::kFileOpened);
  EXPECT_EQ(frame.current_file_name, "DATEI1.ASS");
  EXPECT_FALSE(std::filesystem::exists(directory_ / "OLD.ASS"));
}

TEST_F(FilesMenuTest, SaveWritesAndClearsTheModifiedMark) {
  SetText("text\r\n");
  frame.current_file_name = "OUT.ASS";
  state.modified = 1;
  console.AddKey(key::kF2);
  EXPECT_EQ(Menu(), FileKeyResult::kCommandDone);
  EXPECT_TRUE(std::filesystem::exists(directory_ / "OUT.ASS"));
  // The text now equals the file.
  EXPECT_EQ(state.modified, 0);
}

TEST_F(FilesMenuTest, SaveWithNameRenamesAndWrites) {
  SetText("text\r\n");
  frame.current_file_name = "OLD.ASS";
  state.modified = 1;
  console.AddKey('U');
  // The field starts with the current name, which seven Backspaces take away.
  for (int i = 0; i < 7; ++i) console.AddKey(key::kBackspace);
  console.AddText("NEW.ASS");
  console.AddKey(key::kEnter);
  EXPECT_EQ(Menu(), FileKeyResult::kCommandDone);
  EXPECT_EQ(frame.current_file_name, "NEW.ASS");
  EXPECT_TRUE(std::filesystem::exists(directory_ / "NEW.ASS"));
  EXPECT_EQ(state.modified, 0);
}

TEST_F(FilesMenuTest, NewWithEscInTheSaveQuestionKeepsTheMenuOpen) {
  SetText("text\r\n");
  frame.current_file_name = "OLD.ASS";
  state.modified = 1;
  // The third key is read by the menu again and would be dropped if it came in the same tick as
  // the n.
  SpacedKeys({'n', key::kEsc, key::kEsc});  // New, VERIFY: Esc, then the menu's Esc
  EXPECT_EQ(Menu(), FileKeyResult::kNothingDone);
  EXPECT_EQ(frame.current_file_name, "OLD.ASS");
}

TEST_F(FilesMenuTest, ExitEndsTheProgramUnlessTheSaveQuestionIsCancelled) {
  SetText("text\r\n");
  state.modified = 1;
  console.AddKey('e');
  console.AddKey(key::kEsc);  // VERIFY: cancel
  // Cancelling here closes the menu with kCommandDone, while a cancelled New leaves it open.
  EXPECT_EQ(Menu(), FileKeyResult::kCommandDone);
  state.modified = 0;
  // Up from the first item wraps to EXIT in the last row.
  SpacedKeys({key::kUp, key::kEnter});
  try {
    Menu();
    ADD_FAILURE() << "EXIT came back";
  } catch (const FatalExitCalled& exit) {
    EXPECT_STREQ(exit.what(), "editor ausstieg");
  }
}

TEST_F(FilesMenuTest, CancelledBrowserOrPickListKeepsTheMenuOpen) {
  MakeFile("A.ASS");
  SpacedKeys({'l', key::kEsc, key::kAltF3, 'p', key::kEsc});
  // The browser is left with Esc, the empty pick list shows nothing: the menu's own Esc
  // closes it at last.
  EXPECT_EQ(Menu(), FileKeyResult::kNothingDone);
  EXPECT_EQ(console.PendingKeys(), 0u);
}

TEST_F(FilesMenuTest, LoadChoosesAFileThroughTheBrowser) {
  MakeFile("A.ASS");
  frame.browser_pattern = "*.ASS";
  SpacedKeys({key::kF3, key::kEnter});
  EXPECT_EQ(Menu(), FileKeyResult::kFileOpened);
  EXPECT_EQ(frame.current_file_name, "A.ASS");
}

TEST_F(FilesMenuTest, PickListEntryIsChosen) {
  AddPickEntry(frame.work_area, "X.ASS");
  AddPickEntry(frame.work_area, "A.INC");
  // The entries stand in the order they were added, so one Down goes from X.ASS to A.INC; sorted
  // by name it would end on X.ASS.
  SpacedKeys({'p', key::kDown, key::kEnter});
  EXPECT_EQ(Menu(), FileKeyResult::kFileOpened);
  EXPECT_EQ(frame.current_file_name, "A.INC");
}

TEST_F(FilesMenuTest, DirectoryShowsEveryFileAndKeepsTheBrowserPattern) {
  MakeFiles({"B.ASS", "README", "NOTES.TXT"});
  frame.browser_pattern = "*.ASS";
  SpacedKeys({'d', key::kRight, key::kRight, key::kEnter});
  EXPECT_EQ(Menu(), FileKeyResult::kFileOpened);
  EXPECT_EQ(frame.current_file_name, "NOTES.TXT");  // B.ASS, NOTES.TXT, README
  // Directory lists with a pattern of its own, and the next F3 must find the earlier one
  // unchanged.
  EXPECT_EQ(frame.browser_pattern, "*.ASS");
}

TEST_F(FilesMenuTest, DosSystemRunsTheShellWithoutTheMenu) {
  FillScreen();
  const std::string under_menu = Row(2, 3, 4);
  console.AddKey('o');
  EXPECT_EQ(Menu(), FileKeyResult::kCommandDone);
  EXPECT_EQ(shells, 1);
  EXPECT_EQ(Row(2, 3, 4), under_menu);
}

// Takes over the runner and the key helpers, and calls FileKeyHandler without a menu in between.
class FileKeysTest : public FilesMenuTest {};

TEST_F(FileKeysTest, ChosenFileBecomesTheCurrentName) {
  MakeFile("PROG.ASS");
  frame.browser_pattern = "*.ASS";
  for (uint16_t code : {key::kF3, key::kShiftF3}) {
    // Set back in each round, so the second key cannot pass on the name the first one left.
    frame.current_file_name = "OLD.ASS";
    console.AddKey(key::kEnter);
    EXPECT_EQ(FileKeyHandler(frame, state, runner, code), FileKeyResult::kFileOpened);
    EXPECT_EQ(frame.current_file_name, "PROG.ASS");
  }
}

TEST_F(FileKeysTest, ModifiedDocumentIsOfferedForSavingFirst) {
  MakeFile("PROG.ASS");
  SetText("changed\r\n");
  frame.browser_pattern = "*.ASS";
  // The file is chosen before the question comes, so the answer decides what becomes of a choice
  // already made: n drops the old text, J writes it first, Esc gives up the choice.
  struct Case {
    uint16_t answer;
    FileKeyResult result;
    std::string name;
    bool written;
  } cases[] = {
      {'n', FileKeyResult::kFileOpened, "PROG.ASS", false},
      {'J', FileKeyResult::kFileOpened, "PROG.ASS", true},
      {key::kEsc, FileKeyResult::kNothingDone, "OLD.TXT", false},  // the typed text is kept
  };
  for (const Case& c : cases) {
    // A file written in the round before would hide that this one wrote nothing. Its name does not
    // match *.ASS, so PROG.ASS stays the browser's first.
    std::filesystem::remove(directory_ / "OLD.TXT");
    frame.current_file_name = "OLD.TXT";
    // Needed in each round, because a successful save clears the mark.
    state.modified = 1;
    console.AddKey(key::kEnter);  // browser: the first name
    console.AddKey(c.answer);     // VERIFY
    EXPECT_EQ(FileKeyHandler(frame, state, runner, key::kF3), c.result);
    EXPECT_EQ(frame.current_file_name, c.name);
    EXPECT_EQ(std::filesystem::exists(directory_ / "OLD.TXT"), c.written);
  }
}

TEST_F(FileKeysTest, TextThatCannotBeWrittenIsNotLeft) {
  MakeFile("PROG.ASS");
  SetText("changed\r\n");
  frame.browser_pattern = "*.ASS";
  frame.current_file_name = "no-such-directory/OLD.TXT";
  state.modified = 1;
  console.AddKey(key::kEnter);
  console.AddKey('y');
  console.SetIdleWaitLimit(console.waits() + 40);
  for (int i = 0; i < 5; ++i) console.AddKey(' ');  // whatever the failure report waits for
  // A failed save counts like a cancel: the choice is given up and the old name stays, so the
  // unsaved text is not replaced.
  EXPECT_EQ(FileKeyHandler(frame, state, runner, key::kF3), FileKeyResult::kNothingDone);
  EXPECT_EQ(frame.current_file_name, "no-such-directory/OLD.TXT");
}

TEST_F(FileKeysTest, CancelAndOtherKeysDoNothing) {
  frame.current_file_name = "OLD.ASS";
  console.AddKey(key::kEsc);
  EXPECT_EQ(FileKeyHandler(frame, state, runner, key::kF3), FileKeyResult::kNothingDone);
  // The current document is always listed, so the pick list shows it; Esc leaves it.
  console.AddKey(key::kEsc);
  EXPECT_EQ(FileKeyHandler(frame, state, runner, key::kAltF3), FileKeyResult::kNothingDone);
  // Keys outside the handler's set change nothing. F2 is one of them here, though the menu takes
  // it as Save.
  EXPECT_EQ(FileKeyHandler(frame, state, runner, 'a'), FileKeyResult::kNothingDone);
  EXPECT_EQ(FileKeyHandler(frame, state, runner, key::kF2), FileKeyResult::kNothingDone);
  EXPECT_EQ(frame.current_file_name, "OLD.ASS");
}

TEST_F(FileKeysTest, F5RunsTheShell) {
  EXPECT_EQ(FileKeyHandler(frame, state, runner, key::kF5), FileKeyResult::kCommandDone);
  EXPECT_EQ(shells, 1);
}

}  // namespace
}  // namespace morva
