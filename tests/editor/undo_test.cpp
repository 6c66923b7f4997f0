// Undo and redo: every command is one step, typed characters in a row join, a compound
// edit (Replace All) is one step, at least 1,000 steps are kept, and the modified mark
// is clear exactly while the text equals the one last loaded or saved.
#include "editor_fixture.h"

namespace morva::testing {
namespace {

class UndoTest : public EditorTest {
 protected:
  // Dispatches one key the way the editor loop does: inside its own step.
  void Key(uint16_t code, uint8_t shift = 0) {
    BeginEditStep(frame, state);
    Dispatch(frame, state, assembler, hooks, code, shift);
    EndEditStep(frame, state);
    state.line_count = CountLines(frame, state);
  }
  void Type(const std::string& text) {
    for (unsigned char c : text) Key(c);
  }
  void Loaded(const std::string& text) {
    SetText(text);
    KeepLastLineEnded(frame, state);
    ResetUndo(state);
    MarkTextSaved(frame, state);
  }
  std::string File() {
    std::span<const uint8_t> text = FileText(frame, state);
    return std::string(text.begin(), text.end());
  }
};

struct UndoCase {
  const char* name;
  std::string text;
  std::vector<uint16_t> keys;
  std::string after;
  int steps;  // Ctrl-Z presses that bring the text back
};

void PrintTo(const UndoCase& undo_case, std::ostream* out) {
  *out << undo_case.name;
}

class UndoCaseTest : public UndoTest, public ::testing::WithParamInterface<UndoCase> {};

// Each edit is undone back to the loaded text, then redone to the edited one, and the
// modified mark follows the text.
TEST_P(UndoCaseTest, UndoesAndRedoesEveryEdit) {
  const UndoCase& c = GetParam();
  Loaded(c.text);
  for (uint16_t code : c.keys) Key(code);
  EXPECT_EQ(File(), c.after);
  EXPECT_EQ(state.modified, c.after != c.text ? 1 : 0);
  for (int i = 0; i < c.steps; ++i) Key(key::kCtrlZ);
  EXPECT_EQ(File(), c.text);
  EXPECT_EQ(state.modified, 0);
  for (int i = 0; i < c.steps; ++i) Key(key::kCtrlR);
  EXPECT_EQ(File(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, UndoCaseTest,
    ::testing::Values(
        UndoCase{"TypingInARowIsOneStep", "x\r\n", {'a', 'b', 'c'}, "abcx\r\n", 1},
        UndoCase{"EnterWithIndent", "\tx\r\n", {key::kEnd, key::kEnter, 'y'}, "\tx\r\n\ty\r\n", 2},
        UndoCase{"DelJoiningLines", "a\r\nb\r\n", {key::kEnd, key::kDel}, "ab\r\n", 1},
        UndoCase{
            "BackspaceTwice", "abc\n", {key::kEnd, key::kBackspace, key::kBackspace}, "a\n", 2},
        UndoCase{"LineDelete", "a\nb\nc\n", {key::kDown, key::kCtrlY}, "a\nc\n", 1},
        UndoCase{"LastLineWithoutLineEnd",
                 "l1\r\nlast",
                 {key::kDown, key::kEnd, key::kEnter, 'n'},
                 "l1\r\nlast\r\nn",
                 2},
        UndoCase{
            "DeletingTheUnendedLastLine", "l1\r\nlast", {key::kDown, key::kCtrlY}, "l1\r\n", 1},
        UndoCase{"OverwriteJoiningLines",
                 "ab\r\ncd\r\n",
                 {key::kIns, key::kEnd, 'x', 'y'},
                 "abxycd\r\n",
                 2},
        UndoCase{"BlockCutAndPaste",
                 "one two\r\n",
                 {key::kCtrlB, key::kRight, key::kRight, key::kRight, key::kCtrlE, key::kCtrlX,
                  key::kEnd, key::kCtrlV},
                 " twoone\r\n",
                 2}));

TEST_F(UndoTest, ABracketedPasteIsOneStep) {
  Loaded("end\r\n");
  console.AddPaste("line 1\rline 2\r");
  Key(console.ReadKey().code);
  EXPECT_EQ(File(), "line 1\r\nline 2\r\nend\r\n");
  EXPECT_EQ(state.line, 3);
  Key(key::kCtrlZ);
  EXPECT_EQ(File(), "end\r\n");
  EXPECT_EQ(state.line, 1);
  EXPECT_EQ(state.modified, 0);
}

// A paste that would take the text past what a load accepts is refused whole, and says so.
TEST_F(UndoTest, ABracketedPastePastTheLimitIsRefusedWhole) {
  CurrentBuffer(frame, state).block.resize(kSourceBlockMax, 0);
  const std::string text(kTextLengthMax - 100, 'y');
  Loaded(text + "\n");
  console.AddPaste(std::string(200, 'p'));
  Key(console.ReadKey().code);
  EXPECT_EQ(File(), text + "\n");
  EXPECT_TRUE(frame.notice_shown);
  EXPECT_EQ(state.modified, 0);
}

// The LF added behind a last line without one is not the file's: a block through it
// copies only the file's bytes, and the text left ends as the file then does.
TEST_F(UndoTest, ABlockThroughTheAddedLineEndTakesOnlyTheFilesBytes) {
  Loaded("a\nbc");
  ASSERT_TRUE(state.added_line_end);
  state.block_start = state.text_start + 2;
  state.block_end = state.text_end;
  Key(key::kCtrlX);
  EXPECT_EQ(File(), "a\n");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(frame.work_area.ClipboardArea()),
                        frame.work_area.clipboard_end - kClipboardAreaOffset),
            "bc");
  state.line = 1;
  state.column = 1;
  Key(key::kCtrlV);
  EXPECT_EQ(File(), "bca\n");
  Key(key::kCtrlZ);
  Key(key::kCtrlZ);
  EXPECT_EQ(File(), "a\nbc");
  EXPECT_EQ(state.modified, 0);
}

TEST_F(UndoTest, ACompoundEditIsOneStepAndNests) {
  Loaded("LOOP LOOP\n");
  BeginEditStep(frame, state);
  BeginEditStep(frame, state);  // as Replace All inside the key's own step
  for (size_t at : {size_t{5}, size_t{0}}) {
    DeleteRange(frame, state, state.text_start + at, state.text_start + at + 4);
    state.cursor = state.text_start + at;
    InsertByte(frame, state, 'L');
    InsertByte(frame, state, 'P');
  }
  EndEditStep(frame, state);
  EndEditStep(frame, state);
  EXPECT_EQ(File(), "LP LP\n");
  Key(key::kCtrlZ);
  EXPECT_EQ(File(), "LOOP LOOP\n");
  Key(key::kCtrlR);
  EXPECT_EQ(File(), "LP LP\n");
}

TEST_F(UndoTest, AThousandStepsAreKept) {
  Loaded("\r\n");
  for (int i = 0; i < 1000; ++i) Key(key::kEnter);
  EXPECT_EQ(state.line, 1001);
  for (int i = 0; i < 1000; ++i) Key(key::kCtrlZ);
  EXPECT_EQ(File(), "\r\n");
  EXPECT_EQ(state.modified, 0);
  // Nothing more to undo: the limit beep, and the text stays.
  Key(key::kCtrlZ);
  EXPECT_EQ(File(), "\r\n");
  EXPECT_EQ(frame.limit_beep_count, 1);
}

TEST_F(UndoTest, AnUndoAfterASaveSetsTheMarkAndANewEditEndsRedo) {
  Loaded("x\n");
  Type("a");
  MarkTextSaved(frame, state);  // F2
  Key(key::kCtrlZ);
  EXPECT_EQ(File(), "x\n");
  EXPECT_EQ(state.modified, 1);  // the text is no longer the saved one
  Key(key::kCtrlR);
  EXPECT_EQ(state.modified, 0);
  Key(key::kCtrlZ);
  Key(key::kHome);
  Type("b");
  Key(key::kCtrlR);  // nothing to redo after a new edit
  EXPECT_EQ(File(), "bx\n");
}

TEST_F(UndoTest, EditingBackToTheSavedTextClearsTheMark) {
  Loaded("x\n");
  Type("a");
  EXPECT_EQ(state.modified, 1);
  Key(key::kBackspace);
  EXPECT_EQ(File(), "x\n");
  EXPECT_EQ(state.modified, 0);
}

}  // namespace
}  // namespace morva::testing
