// The pick list on every way into it: a document renamed by Save with Name or made anew
// as NONAME.ASS is listed under its present name before the browser or the pick-list
// window is opened, so the source is never missing and comes back at its position.
#include <gtest/gtest.h>

#include "files/file_keys.h"
#include "files/load_save.h"
#include "files/pick_list.h"
#include "files_fixture.h"
#include "frame/key_codes.h"
#include "frame/start_up.h"

namespace morva {
namespace {

class PickListPathsTest : public ::testing::Test, public testing::FilesFixture {
 protected:
  std::vector<std::string> Names() { return PickListNames(frame.work_area); }
  // Runs a file key and leaves its dialog with Esc.
  void OpenAndLeave(uint16_t key_code) {
    console.AddKey(key::kEsc);
    EXPECT_EQ(FileKeyHandler(frame, state, runner, key_code), FileKeyResult::kNothingDone);
  }
  ProgramRunner runner;
};

TEST_F(PickListPathsTest, RenamingKeepsTheOrderAndRefusesWhatCannotBeStored) {
  WorkArea& work = frame.work_area;
  for (const char* name : {"X.ASS", "A.INC", "B.INC"}) AddPickEntry(work, name);
  StorePickPosition(work, 2, {9, 4, 3});
  struct Case {
    int entry;
    std::string name;
    bool renamed;
  } cases[] = {
      {2, "LONGER_NAME.INC", true}, {2, "B.INC", false},
      {4, "C.INC", false},          {1, "", false},
      {1, "A\nB", false},           {1, std::string(890, 'n'), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RenamePickEntry(work, c.entry, c.name), c.renamed) << c.name.substr(0, 10);
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"X.ASS", "LONGER_NAME.INC", "B.INC"}));
  EXPECT_EQ(PickPositionOf(work, 2).line, 9);
  EXPECT_EQ(FindPickEntry(work, "B.INC"), 3);
}

TEST_F(PickListPathsTest, SaveWithNameListsTheDocumentUnderItsNewName) {
  MakeFiles({"X.ASS", "A.INC"});
  WorkArea& work = frame.work_area;
  AddPickEntry(work, "X.ASS");
  AddPickEntry(work, "A.INC");
  SetPickListCurrent(work, 2);
  frame.current_file_name = "COPY.INC";  // what Save with Name leaves
  for (uint16_t code : {key::kAltF3, key::kF3, key::kShiftF3}) {
    OpenAndLeave(code);
    EXPECT_EQ(Names(), (std::vector<std::string>{"X.ASS", "COPY.INC"})) << code;
    EXPECT_EQ(PickListCurrent(work), 2) << code;
  }
}

TEST_F(PickListPathsTest, ANewDocumentInPlaceOfAFailedLoadIsTheListsSource) {
  WorkArea& work = frame.work_area;
  // The failed load (no such file) listed the name it tried; the document is
  // NONAME.ASS now.
  EXPECT_EQ(LoadFile(frame, state, "MISSING.ASS"), LoadResult::kFailed);
  frame.current_file_name = "NONAME.ASS";
  OpenAndLeave(key::kAltF3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"NONAME.ASS"}));
  // A start-up whose browser was left with Esc lists nothing; the document still comes in.
  ResetWorkArea(frame);
  OpenAndLeave(key::kF3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"NONAME.ASS"}));
  EXPECT_EQ(PickListCurrent(work), 1);
}

TEST_F(PickListPathsTest, ARenamedDocumentComesBackAtItsPosition) {
  MakeFiles({"X.ASS", "A.INC", "B.INC"});
  AddPickEntry(frame.work_area, "X.ASS");
  SetPickListCurrent(frame.work_area, 1);
  EXPECT_EQ(LoadFile(frame, state, "A.INC"), LoadResult::kNewEntry);
  frame.current_file_name = "A2.INC";  // saved under a new name
  MakeFile("A2.INC");
  OpenAndLeave(key::kF3);
  state.line = 2;
  state.screen_row = 2;
  state.column = 4;
  EXPECT_EQ(LoadFile(frame, state, "B.INC"), LoadResult::kNewEntry);
  EXPECT_EQ(LoadFile(frame, state, "A2.INC"), LoadResult::kKnownEntry);
  EXPECT_EQ(state.line, 2);
  EXPECT_EQ(state.column, 4);
}

}  // namespace
}  // namespace morva
