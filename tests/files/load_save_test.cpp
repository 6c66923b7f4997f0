// Loading and saving byte for byte, the buffer replacement for long files, the save
// boxes and their keys, and the failure paths of both.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "editor/editor_fixture.h"

namespace morva::testing {
namespace {

// Runs the load and save functions on real files in a fresh temporary directory, then compares the
// bytes on disk, the text held in state and frame, and the pictures the console has shown.
// SaveFile and AskFileName read their keys inside the call, so a test queues the keys first,
// calls, and then checks. The saved and error boxes are gone again when SaveFile returns, which is
// why they are looked up with EverShown and not read from the screen. The table-driven fixtures
// below derive from this one.
class LoadSaveTest : public EditorTest {
 protected:
  LoadSaveTest() {
    // mkdtemp overwrites the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/morva_editor_XXXXXX";
    directory_ = mkdtemp(pattern);
  }
  ~LoadSaveTest() override { std::filesystem::remove_all(directory_); }

  std::string Path(const std::string& name) const { return directory_ + "/" + name; }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the code under test opens it. An existing file is truncated.
  void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Gives an empty string for a missing file as well as for an empty one; a test that must tell
  // them apart also calls Exists.
  std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& path) { return std::filesystem::exists(path); }

  // Empties the Save with Name field, which starts with the current name.
  void ClearNameField() {
    // The Backspaces are counted now, not when the keys are read, so current_file_name has to be
    // set before the call.
    for (size_t i = 0; i < frame.current_file_name.size(); ++i) console.AddKey(key::kBackspace);
  }

  std::string directory_;
};

// Ctrl-Z is the last byte and not a line end, so it counts as an unfinished last line: it stays,
// and a bare LF goes behind it although the other lines end in CR LF.
TEST_F(LoadSaveTest, LoadKeepsCrLfAndCtrlZAndAppendsOneLf) {
  WriteFile(Path("A.ASS"), "ORG $F800\r\n\tNOP\r\n\x1a");
  EXPECT_EQ(LoadFile(frame, state, Path("A.ASS")), LoadResult::kNewEntry);
  EXPECT_EQ(state.current_buffer, BufferId::kMain);
  EXPECT_EQ(Text(), "ORG $F800\r\n\tNOP\r\n\x1a\n");
  EXPECT_EQ(EndByte(), 0);
  EXPECT_EQ(state.cursor, state.text_start);
}

struct RoundTripCase {
  const char* name;
  // A std::string and not a char pointer, because the Binary case holds zero bytes.
  std::string bytes;
};

class RoundTripTest : public LoadSaveTest, public ::testing::WithParamInterface<RoundTripCase> {};

// The LF added behind a last line without a line end is never written back.
TEST_P(RoundTripTest, LoadedAndSavedFilesComeBackByteForByte) {
  frame.current_file_name = Path("A.ASS");
  WriteFile(frame.current_file_name, GetParam().bytes);
  LoadFile(frame, state, frame.current_file_name);
  // The second round starts from the file the first one wrote, so a byte gained or lost on every
  // pass would add up.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(SaveFile(frame, state, SaveMode::kPlain), SaveResult::kSaved);
    EXPECT_EQ(ReadFile(frame.current_file_name), GetParam().bytes);
    LoadFile(frame, state, frame.current_file_name);
  }
  EXPECT_EQ(state.modified, 0);
}

// Binary passes its length of 6, since the literal would otherwise end at its first zero byte.
// NoFinalLineEnd shows the rule for the added LF: 8 bytes on disk become 9 in memory and 8 again
// when saved.
INSTANTIATE_TEST_SUITE_P(
    Files, RoundTripTest,
    ::testing::Values(RoundTripCase{"CrLf", "one\r\ntwo\r\n"}, RoundTripCase{"Lf", "one\n\ntwo\n"},
                      RoundTripCase{"Mixed", "a\r\nb\nc\rd\r\n"},
                      RoundTripCase{"NoFinalLineEnd", "l1\r\nlast"},
                      RoundTripCase{"CtrlZ", "AB\r\n\x1a"},
                      RoundTripCase{"Binary", std::string("\0\x01\xff\x80\n\0", 6)},
                      RoundTripCase{"Empty", ""}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

struct LineEndingCase {
  const char* text;
  LineEnding ending;
};

class LineEndingTest : public LoadSaveTest, public ::testing::WithParamInterface<LineEndingCase> {};

// Enter and a paste insert the line end the file already uses.
TEST_P(LineEndingTest, TheFirstLineEndDecides) {
  WriteFile(Path("E.TXT"), GetParam().text);
  LoadFile(frame, state, Path("E.TXT"));
  EXPECT_EQ(state.line_ending, GetParam().ending) << GetParam().text;
}

// Later line ends do not count: CR LF followed by LF is taken as CR LF, and the reverse as LF. A
// file without a line end falls back to CR LF.
INSTANTIATE_TEST_SUITE_P(Files, LineEndingTest,
                         ::testing::Values(LineEndingCase{"a\r\nb\n", LineEnding::kCrLf},
                                           LineEndingCase{"a\nb\r\n", LineEnding::kLf},
                                           LineEndingCase{"\n", LineEnding::kLf},
                                           LineEndingCase{"no line end", LineEnding::kCrLf},
                                           LineEndingCase{"", LineEnding::kCrLf}));

TEST_F(LoadSaveTest, ASixtyThousandByteFileLoadsIntoALargerBuffer) {
  std::string bytes(60000, 'x');
  WriteFile(Path("BIG.ASS"), bytes);
  EXPECT_EQ(LoadFile(frame, state, Path("BIG.ASS")), LoadResult::kNewEntry);
  EXPECT_EQ(Text(), bytes + "\n");
  EXPECT_EQ(frame.main_buffer.block.size(), 60000u + kLoadSpare);
  // Two bytes stand in front of the text, a zero and an LF, so the text starts at offset 2 of the
  // block. A replaced buffer must have them as well.
  EXPECT_EQ(frame.main_buffer.block[0], 0);
  EXPECT_EQ(frame.main_buffer.block[1], '\n');
  // The file's bytes take offsets 0 to 59999 from text_start and the added LF takes 60000, so
  // limit names that LF and not the byte behind it.
  EXPECT_EQ(frame.main_buffer.limit, frame.main_buffer.text_start + 60000);
}

// The lengths sit on either side of the boundary: 14978 bytes still fit the block of
// kSourceBufferSize, while 14979 get a new block of 14979 plus kLoadSpare.
TEST_F(LoadSaveTest, AFileJustOverTheRoomGetsANewBufferAndLoadsWhole) {
  std::string bytes(14979, 'y');
  WriteFile(Path("MID.ASS"), bytes);
  LoadFile(frame, state, Path("MID.ASS"));
  EXPECT_EQ(frame.main_buffer.block.size(), 14979u + kLoadSpare);
  EXPECT_EQ(Text(), bytes + "\n");
  std::string fits(14978, 'z');
  WriteFile(Path("FIT.ASS"), fits);
  // The first load left an enlarged block. Preparing the buffer again makes the size check below
  // measure this load alone.
  PrepareBuffer(frame.main_buffer);
  LoadFile(frame, state, Path("FIT.ASS"));
  EXPECT_EQ(frame.main_buffer.block.size(), kSourceBufferSize);
  EXPECT_EQ(Text(), fits + "\n");
}

TEST_F(LoadSaveTest, FilesThatCannotBeLoadedLeaveAnEmptyText) {
  WriteFile(Path("HUGE.ASS"), std::string(60001, 'x'));
  std::filesystem::create_directory(Path("DIR.ASS"));
  for (const char* name : {"HUGE.ASS", "MISSING.ASS", "DIR.ASS"}) {
    // Set anew for each name: the failure before has already emptied the text, and the check would
    // otherwise pass without LoadFile doing anything.
    SetText("old text\r\n");
    EXPECT_EQ(LoadFile(frame, state, Path(name)), LoadResult::kFailed) << name;
    EXPECT_EQ(Text(), "") << name;
    EXPECT_EQ(EndByte(), 0) << name;
  }
  EXPECT_EQ(PickListCount(frame.work_area), 3);  // the entries stay
}

TEST_F(LoadSaveTest, AnEmptyFileLoadsAsAnEmptyText) {
  WriteFile(Path("EMPTY.ASS"), "");
  SetText("old text\r\n");
  EXPECT_EQ(LoadFile(frame, state, Path("EMPTY.ASS")), LoadResult::kNewEntry);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(state.modified, 0);
}

struct RefusalCase {
  const char* name;
  const char* reason;
};

class LoadRefusalTest : public LoadSaveTest, public ::testing::WithParamInterface<RefusalCase> {
 protected:
  // HUGE.ASS and MAX.ASS lie one byte apart on the two sides of the 60000-byte limit. MISSING.ASS
  // is not created, and /dev/null is the system's own device.
  void SetUp() override {
    WriteFile(Path("HUGE.ASS"), std::string(60001, 'x'));
    WriteFile(Path("MAX.ASS"), std::string(60000, 'x'));
    WriteFile(Path("EMPTY.ASS"), "");
    std::filesystem::create_directory(Path("DIR.ASS"));
    // A plain open of a pipe for reading blocks until a writer comes, and none does here, so the
    // kind of file has to be found out beforehand or the test would hang.
    ASSERT_EQ(mkfifo(Path("PIPE.ASS").c_str(), 0600), 0);
  }
};

// Refused before anything changes, with the reason the notice gives.
TEST_P(LoadRefusalTest, SaysWhyAFileCannotBeOpened) {
  const std::string name = GetParam().name;
  EXPECT_EQ(LoadRefusal(name[0] == '/' ? name : Path(name)), GetParam().reason) << name;
}

INSTANTIATE_TEST_SUITE_P(Files, LoadRefusalTest,
                         ::testing::Values(RefusalCase{"HUGE.ASS", kNotOpenedTooLong},
                                           RefusalCase{"DIR.ASS", kNotOpenedDirectory},
                                           RefusalCase{"PIPE.ASS", kNotOpenedNotRegular},
                                           RefusalCase{"/dev/null", kNotOpenedNotRegular},
                                           RefusalCase{"MAX.ASS", ""}, RefusalCase{"EMPTY.ASS", ""},
                                           RefusalCase{"MISSING.ASS", ""}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                           std::string name = info.param.name;
                           // googletest takes only letters, digits and underscores in a parameter
                           // name. remove_if moves the kept characters forward and erase cuts off
                           // the rest: HUGE.ASS becomes HUGEASS.
                           name.erase(std::remove_if(name.begin(), name.end(),
                                                     [](char c) { return !std::isalnum(c); }),
                                      name.end());
                           return name;
                         });

TEST_F(LoadSaveTest, OtherFilesGoToTheSideBufferAndKeepTheMainTextsEnd) {
  WriteFile(Path("X.ASS"), "NOP\r\n");
  WriteFile(Path("NOTES.TXT"), "hello");
  LoadFile(frame, state, Path("X.ASS"));
  // Read before the second load, after which state.text_end belongs to the side buffer and the
  // main text's end is kept in main_buffer.limit.
  size_t main_end = state.text_end;
  LoadFile(frame, state, Path("NOTES.TXT"));
  EXPECT_EQ(state.current_buffer, BufferId::kSide);
  EXPECT_EQ(frame.main_buffer.limit, main_end);
  EXPECT_EQ(Text(), "hello\n");
  EXPECT_EQ(std::string(frame.main_buffer.block.begin() + 2, frame.main_buffer.block.begin() + 7),
            "NOP\r\n");
}

TEST_F(LoadSaveTest, LowerCaseNamesAreSourcesToo) {
  WriteFile(Path("prog.ass"), "x");
  LoadFile(frame, state, Path("prog.ass"));
  EXPECT_EQ(state.current_buffer, BufferId::kMain);
}

TEST_F(LoadSaveTest, TheSavedBoxStaysEightTicksAndIsThenTakenAway) {
  frame.current_file_name = Path("A.ASS");
  SetText("x\r\n");
  VideoMemory before = video();
  int64_t start = clock.NowMilliseconds();
  EXPECT_EQ(SaveFile(frame, state, SaveMode::kPlain), SaveResult::kSaved);
  EXPECT_TRUE(console.EverShown(16, 7, "FILE SAVED"));
  // Eight ticks at 18.2065 a second are about 439.4 ms. One is taken off because the clock counts
  // whole milliseconds.
  EXPECT_GE(clock.NowMilliseconds() - start, 8 * 1000 / 18.2065 - 1);
  EXPECT_EQ(video().cells, before.cells);
}

TEST_F(LoadSaveTest, AnEmptyTextIsSavedAsAnEmptyFile) {
  frame.current_file_name = Path("E.ASS");
  WriteFile(frame.current_file_name, "old contents\r\n");
  SetText("");
  EXPECT_EQ(SaveFile(frame, state, SaveMode::kPlain), SaveResult::kSaved);
  // ReadFile alone could not tell an emptied file from a deleted one.
  EXPECT_TRUE(Exists(frame.current_file_name));
  EXPECT_EQ(ReadFile(frame.current_file_name), "");
}

TEST_F(LoadSaveTest, AFailedSaveIsReportedAndNeverShownAsSaved) {
  frame.current_file_name = Path("NODIR/A.ASS");
  SetText("x\r\n");
  VideoMemory before = video();
  console.AddKey(' ', 0, clock.NowMilliseconds() + 100);
  EXPECT_EQ(SaveFile(frame, state, SaveMode::kPlain), SaveResult::kNotSaved);
  EXPECT_FALSE(console.EverShown(16, 7, "FILE SAVED"));
  EXPECT_TRUE(console.EverShown(16, 7, "SAVE ERROR"));
  EXPECT_EQ(video().cells, before.cells);
}

// F2 first meets a path that fails and then one that works. If the failure cleared modified, the
// unsaved text would pass for saved.
TEST_F(LoadSaveTest, F2ClearsTheModifiedMarkOnlyWhenTheFileWasWritten) {
  SetText("x\r\n");
  state.modified = 1;
  frame.current_file_name = Path("NODIR/A.ASS");
  console.AddKey(' ');
  Dispatch(frame, state, assembler, hooks, key::kF2, 0);
  EXPECT_EQ(state.modified, 1);
  frame.current_file_name = Path("A.ASS");
  Dispatch(frame, state, assembler, hooks, key::kF2, 0);
  EXPECT_EQ(state.modified, 0);
  EXPECT_EQ(ReadFile(frame.current_file_name), "x\r\n");
}

struct VerifyCase {
  std::vector<uint16_t> keys;
  SaveResult result;
  // Kept apart from result because the two can differ: N gives kSaved although no file is written,
  // so the result alone does not prove that a file exists.
  bool written;
};

class VerifyTest : public LoadSaveTest, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(VerifyTest, Answers) {
  frame.current_file_name = Path("V.ASS");
  SetText("v\r\n");
  // Typed a little later, so that the box is seen while the dialog waits.
  for (uint16_t code : GetParam().keys) console.AddKey(code, 0, clock.NowMilliseconds() + 100);
  EXPECT_EQ(SaveFile(frame, state, SaveMode::kVerify), GetParam().result);
  EXPECT_EQ(Exists(frame.current_file_name), GetParam().written);
  EXPECT_TRUE(console.EverShown(13, 7, "SAVE FILE NOW  ??"));
}

// Y and J both mean yes. A key that is no answer, such as x, is passed over and the box goes on
// waiting, so the j behind it decides. N and Esc both write nothing, but Esc gives kCancelled.
INSTANTIATE_TEST_SUITE_P(Keys, VerifyTest,
                         ::testing::Values(VerifyCase{{'Y'}, SaveResult::kSaved, true},
                                           VerifyCase{{'y'}, SaveResult::kSaved, true},
                                           VerifyCase{{'J'}, SaveResult::kSaved, true},
                                           VerifyCase{{'x', 'j'}, SaveResult::kSaved, true},
                                           VerifyCase{{'N'}, SaveResult::kSaved, false},
                                           VerifyCase{{'n'}, SaveResult::kSaved, false},
                                           VerifyCase{{key::kEsc}, SaveResult::kCancelled, false}));

TEST_F(LoadSaveTest, SaveWithANewNameWritesUnderIt) {
  frame.current_file_name = Path("OLD.ASS");
  SetText("n\r\n");
  // NEW.ASS is typed without a directory and so is relative to the working directory, which has to
  // be the test's own.
  ASSERT_EQ(chdir(directory_.c_str()), 0);
  ClearNameField();
  console.AddText("NEW.ASS");
  console.AddKey(key::kEnter);
  EXPECT_EQ(SaveFile(frame, state, SaveMode::kAskName), SaveResult::kSaved);
  EXPECT_EQ(frame.current_file_name, "NEW.ASS");
  EXPECT_EQ(ReadFile(Path("NEW.ASS")), "n\r\n");
  // The fixture deletes the directory when it is destroyed; leaving it first keeps later tests
  // from running in a deleted working directory.
  ASSERT_EQ(chdir("/"), 0);
}

TEST_F(LoadSaveTest, SaveWithNameAsksBeforeReplacingAnotherFile) {
  frame.current_file_name = Path("OLD.ASS");
  WriteFile(Path("OTHER.ASS"), "other\r\n");
  SetText("n\r\n");
  for (uint16_t answer : {uint16_t{'n'}, uint16_t{'y'}}) {
    // The refusal in the first round leaves the current name at OLD.ASS, so the field starts with
    // the same text in the second round and needs the same number of Backspaces.
    ClearNameField();
    console.AddText(Path("OTHER.ASS"));
    console.AddKey(key::kEnter);
    console.AddKey(answer, 0, clock.NowMilliseconds() + 100);
    SaveResult result = SaveFile(frame, state, SaveMode::kAskName);
    EXPECT_TRUE(console.EverShown(11, 7, kReplaceExistingQuestion));
    if (answer == 'n') {
      EXPECT_EQ(result, SaveResult::kCancelled);
      EXPECT_EQ(ReadFile(Path("OTHER.ASS")), "other\r\n");
      EXPECT_EQ(frame.current_file_name, Path("OLD.ASS"));
    } else {
      EXPECT_EQ(result, SaveResult::kSaved);
      EXPECT_EQ(ReadFile(Path("OTHER.ASS")), "n\r\n");
      EXPECT_EQ(frame.current_file_name, Path("OTHER.ASS"));
    }
  }
}

TEST_F(LoadSaveTest, SaveWithNameShowsTheNewNameInTheTitleAtOnce) {
  frame.current_file_name = Path("OLD.TXT");
  SetText("n\r\n");
  ASSERT_EQ(chdir(directory_.c_str()), 0);
  ClearNameField();
  console.AddText("my notes.txt");
  console.AddKey(key::kEnter);
  EXPECT_EQ(SaveFile(frame, state, SaveMode::kAskName), SaveResult::kSaved);
  EXPECT_EQ(RowText(kTitleNameColumn, 1, 12), "my notes.txt");
  EXPECT_EQ(ReadFile(Path("my notes.txt")), "n\r\n");
  ASSERT_EQ(chdir("/"), 0);
}

TEST_F(LoadSaveTest, ASaveAsksBeforeOverwritingAFileChangedOnDisk) {
  frame.current_file_name = Path("C.TXT");
  WriteFile(frame.current_file_name, "loaded\n");
  LoadFile(frame, state, frame.current_file_name);
  state.document_name = frame.current_file_name;
  // The length changes too, from 7 bytes to 27, so the two versions differ even if both writes get
  // the same time stamp.
  WriteFile(frame.current_file_name, "written by another program\n");
  console.AddKey('n', 0, clock.NowMilliseconds() + 100);
  EXPECT_EQ(SaveFile(frame, state, SaveMode::kPlain), SaveResult::kCancelled);
  EXPECT_TRUE(console.EverShown(11, 7, kChangedOnDiskQuestion));
  EXPECT_EQ(ReadFile(frame.current_file_name), "written by another program\n");
  console.AddKey('y', 0, clock.NowMilliseconds() + 100);
  EXPECT_EQ(SaveFile(frame, state, SaveMode::kPlain), SaveResult::kSaved);
  EXPECT_EQ(ReadFile(frame.current_file_name), "loaded\n");
  // Its own save is not a change by another program.
  EXPECT_EQ(SaveFile(frame, state, SaveMode::kPlain), SaveResult::kSaved);
}

TEST_F(LoadSaveTest, ANewNameThatCannotBeWrittenKeepsTheOldName) {
  frame.current_file_name = Path("OLD.ASS");
  SetText("n\r\n");
  // The field is not cleared, so this goes behind the current name. The path then ends in
  // OLD.ASS/NODIR/N.ASS, below directories that do not exist.
  console.AddText("/NODIR/N.ASS");
  console.AddKey(key::kEnter);
  console.AddKey(' ', 0, clock.NowMilliseconds() + 100);  // dismisses the report
  EXPECT_EQ(SaveFile(frame, state, SaveMode::kAskName), SaveResult::kNotSaved);
  EXPECT_TRUE(console.EverShown(16, 7, "SAVE ERROR"));
  EXPECT_EQ(frame.current_file_name, Path("OLD.ASS"));
}

TEST_F(LoadSaveTest, EscInTheNameFieldKeepsTheName) {
  frame.current_file_name = Path("OLD.ASS");
  SetText("n\r\n");
  console.AddText("AB");
  console.AddKey(key::kEsc);
  EXPECT_EQ(SaveFile(frame, state, SaveMode::kAskName), SaveResult::kCancelled);
  EXPECT_EQ(frame.current_file_name, Path("OLD.ASS"));
  EXPECT_FALSE(Exists(Path("OLD.ASS")));
}

TEST_F(LoadSaveTest, AnEmptyNameFieldSavesNothingAndKeepsTheName) {
  frame.current_file_name = Path("OLD.ASS");
  SetText("n\r\n");
  ClearNameField();
  // Enter on the emptied field counts as a failed save with a report, kNotSaved, where Esc gives
  // kCancelled.
  console.AddKey(key::kEnter);
  console.AddKey(' ');  // dismisses the report
  EXPECT_EQ(SaveFile(frame, state, SaveMode::kAskName), SaveResult::kNotSaved);
  EXPECT_EQ(frame.current_file_name, Path("OLD.ASS"));
}

TEST_F(LoadSaveTest, AskFileNameEditsTheNameItStartsWith) {
  std::string name = "OLD.ASS";
  console.AddKey(key::kBackspace);
  console.AddKey(key::kBackspace);
  console.AddKey(key::kBackspace);
  console.AddText("TXT");
  console.AddKey(key::kHome);
  console.AddKey(key::kDel);
  console.AddText("N");
  console.AddKey(key::kRight);
  console.AddKey(key::kLeft);
  console.AddKey(key::kEnd);
  console.AddText("~");
  console.AddKey(key::kEnter);
  // Three Backspaces and TXT give OLD.TXT; Home, Del and N turn it into NLD.TXT; Right and Left
  // cancel out; End puts the ~ last. The result is the new length, 8.
  EXPECT_EQ(AskFileName(frame, 23, 7, 12, name), 8);
  EXPECT_EQ(name, "NLD.TXT~");
  std::string unchanged = name;
  console.AddText("AB");
  console.AddKey(key::kEsc);
  // Esc gives -1 and leaves the caller's string alone, so the typed AB is dropped.
  EXPECT_EQ(AskFileName(frame, 23, 7, 12, unchanged), -1);
  EXPECT_EQ(unchanged, name);
}

TEST_F(LoadSaveTest, AskFileNameTakesLongNamesWithBlanksAndScrolls) {
  std::string name;
  const std::string typed = "a rather long file name.txt";
  console.AddText(typed);
  console.AddKey(key::kEnter);
  // Blanks cells 23 to 35, one more than the field's twelve, so that a character drawn too far
  // shows up in cell 35.
  FillCells(video(), 23, 7, MakeCell(' ', 0x3F), 13);
  EXPECT_EQ(AskFileName(frame, 23, 7, 12, name), static_cast<int>(typed.size()));
  EXPECT_EQ(name, typed);
  // The field shows the name's end, up to the cursor; nothing beyond its twelfth cell.
  EXPECT_EQ(RowText(23, 7, 11), typed.substr(typed.size() - 11));
  EXPECT_EQ(CellCharacter(video().At(35, 7)), ' ');
}

TEST_F(LoadSaveTest, AskFileNameKeepsCharactersTheScreenCannotShow) {
  std::string name = "\xe2\x82\xac.txt";  // a euro sign, which code page 437 lacks
  console.AddKey(key::kEnter);
  // The length counts bytes: three for the euro sign in UTF-8 and four for .txt. A name rebuilt
  // from the screen's characters would lose the sign, so the original bytes have to be kept.
  EXPECT_EQ(AskFileName(frame, 23, 7, 12, name), 7);
  EXPECT_EQ(name, "\xe2\x82\xac.txt");
}

TEST_F(LoadSaveTest, TheEmergencyCopyGoesToTheNameWithSaveAppended) {
  frame.current_file_name = Path("A.ASS");
  SetText("typed\r\n");
  state.modified = 0;
  // An unmodified text gives true without writing a file, so true means that nothing failed, not
  // that a copy exists.
  EXPECT_TRUE(WriteEmergencyCopy(frame, state));
  EXPECT_FALSE(Exists(Path("A.ASS.save")));
  state.modified = 1;
  EXPECT_TRUE(WriteEmergencyCopy(frame, state));
  EXPECT_EQ(ReadFile(Path("A.ASS.save")), "typed\r\n");

  EmergencyCopy copy;
  frame.current_file_name = Path("B.ASS");
  // Few library calls are permitted in a signal handler, so the name and text are gathered here
  // beforehand and WriteEmergencyCopyFromSignal gets nothing but copy.
  PrepareEmergencyCopy(frame, state, copy);
  EXPECT_EQ(copy.armed, 1);
  EXPECT_EQ(WriteEmergencyCopyFromSignal(copy), 0);
  EXPECT_EQ(ReadFile(Path("B.ASS.save")), "typed\r\n");
  state.modified = 0;
  // Preparing again disarms the same copy, so armed tells how modified stood at the last
  // preparation.
  PrepareEmergencyCopy(frame, state, copy);
  EXPECT_EQ(copy.armed, 0);
}

}  // namespace
}  // namespace morva::testing
