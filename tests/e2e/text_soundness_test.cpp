// The editor never damages a text, tried as a Linux user would: files come back byte
// for byte, LF-only files are addressed line by line, a file that cannot be opened
// leaves the document alone, what is saved loads again, exits stay after a failed
// save, and a save keeps the file's links, owner and the other program's changes.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "e2e_fixture.h"

namespace morva::testing {
namespace {

constexpr char kCtrlPgDn[] = "\x1b[6;5~";
constexpr char kCtrlY[] = "\x19";
constexpr char kAltF[] =
    "\x1b"
    "f";
constexpr uid_t kNobody = 65534;

class TextSoundnessTest : public EndToEndTest {
 protected:
  // Starts on a file in the plain layout and waits for the editor's status line.
  void Open(const std::string& name) {
    StartMorva({name});
    ASSERT_TRUE(session->WaitFor([&] { return Cells(61, 1, 5) == "LINE:"; }, 15000)) << Screen();
  }
  // Starts morva on `name` under a shell with `prefix` before the program (a limit, a
  // user), in `working_directory`.
  void OpenWrapped(const std::string& prefix, const std::string& name,
                   const std::string& working_directory) {
    SessionOptions options;
    options.argv = {"/bin/sh", "-c", "ulimit -c 0; " + prefix + " \"$0\" \"$1\"",
                    BuildPath("src/morva"), name};
    options.directory = working_directory;
    options.environment = {{"MORVA_COM2", "/nonexistent"}, {"MORVA_COM1", "/nonexistent"}};
    session = std::make_unique<TerminalSession>(options);
    ASSERT_TRUE(session->WaitFor([&] { return Cells(61, 1, 5) == "LINE:"; }, 15000)) << Screen();
  }
  bool WaitForStatus(const std::string& status) { return WaitForCells(61, 1, status); }
  // Saves with F2 and waits until the file holds `expected`.
  bool SaveAndExpect(const std::string& name, const std::string& expected) {
    session->Send(keys::kF2);
    return session->WaitFor([&] { return ReadFile(name) == expected; }, kScreenDeadlineMs);
  }
  void Quit() {
    session->Send(keys::kAltX);
    EXPECT_EQ(session->WaitExit(15000), 0) << Screen();
  }
  void RemoveExamplesBut(const std::string& kept) {
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      if (entry.path().filename() != kept) std::filesystem::remove(entry.path());
    }
  }
};

struct RoundTripCase {
  const char* name;
  std::string bytes;
};

void PrintTo(const RoundTripCase& round_trip, std::ostream* out) {
  *out << round_trip.name;
}

class RoundTripTest : public TextSoundnessTest,
                      public ::testing::WithParamInterface<RoundTripCase> {};

// Open, change one character, F2, quit; twice: the file differs by the edits alone.
TEST_P(RoundTripTest, AFileComesBackByteForByteApartFromTheEdits) {
  WriteFile("F.TXT", GetParam().bytes);
  std::string expected = GetParam().bytes;
  for (int round = 0; round < 2; ++round) {
    Open("F.TXT");
    session->Send("X");
    expected = "X" + expected;
    ASSERT_TRUE(SaveAndExpect("F.TXT", expected)) << Screen();
    Quit();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RoundTripTest,
    ::testing::Values(RoundTripCase{"CrLf", "one\r\ntwo\r\n"},
                      RoundTripCase{"LfOnly", "one\n\ntwo\nthree\n"},
                      RoundTripCase{"Mixed", "a\r\nb\nc\r\n\nd\r\n"},
                      RoundTripCase{"NoFinalLineEnd", "l1\r\nlast"},
                      RoundTripCase{"BinaryBytes",
                                    std::string("b\x01\xff\x80\x7f\r\n\x02\x00z", 10)},
                      RoundTripCase{"CtrlZ", "text\r\n\x1a"}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

TEST_F(TextSoundnessTest, EveryLineOfAnLfOnlyFileIsReachable) {
  WriteFile("LF.TXT", "one\n\ntwo\n\nthree\n\nfour\n\nfive\n");
  Open("LF.TXT");
  session->Send(kCtrlPgDn);
  ASSERT_TRUE(WaitForStatus("LINE:  9")) << Screen();
  EXPECT_EQ(Cells(1, 2 + 8, 4), "five") << Screen();
  session->Send(keys::kUp);
  session->Send(keys::kUp);
  ASSERT_TRUE(WaitForStatus("LINE:  7")) << Screen();
  session->Send(keys::kDown);
  session->Send(keys::kDown);
  session->Send(keys::kDown);  // nothing below the last line
  ASSERT_TRUE(WaitForStatus("LINE:  9")) << Screen();
}

struct EditCase {
  const char* name;
  std::string before;
  std::vector<std::string> keys;
  std::string after;
};

void PrintTo(const EditCase& edit, std::ostream* out) {
  *out << edit.name;
}

class LineEndEditTest : public TextSoundnessTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(LineEndEditTest, EditsLineEndsAsTheFileHasThem) {
  WriteFile("E.TXT", GetParam().before);
  Open("E.TXT");
  for (const std::string& key : GetParam().keys) {
    session->Send(key);
    session->Pump(30);
  }
  EXPECT_TRUE(SaveAndExpect("E.TXT", GetParam().after)) << ReadFile("E.TXT") << "\n" << Screen();
}

INSTANTIATE_TEST_SUITE_P(
    Files, LineEndEditTest,
    ::testing::Values(
        // Del at a line's end removes one line end, LF or CR LF.
        EditCase{"DelJoinsOneLfLine", "a\n\nb\n", {keys::kEnd, keys::kDel}, "a\nb\n"},
        EditCase{"DelJoinsOneCrLfLine", "a\r\n\r\nb\r\n", {keys::kEnd, keys::kDel}, "a\r\nb\r\n"},
        EditCase{"BackspaceAtColumnOneRemovesOneLineEnd",
                 "a\n\nb\n",
                 {keys::kDown, keys::kBackspace},
                 "a\nb\n"},
        // Enter inserts the line end the file already uses.
        EditCase{"EnterInAnLfFile", "a\nb\n", {keys::kEnd, keys::kEnter, "x"}, "a\nx\nb\n"},
        EditCase{
            "EnterInACrLfFile", "a\r\nb\r\n", {keys::kEnd, keys::kEnter, "x"}, "a\r\nx\r\nb\r\n"},
        // Enter at the end of a last line without a line end: the new line follows it.
        EditCase{"EnterAtTheEndOfAnUnendedLastLine",
                 "l1\r\nlast",
                 {keys::kDown, keys::kEnd, keys::kEnter, "new"},
                 "l1\r\nlast\r\nnew"},
        EditCase{"TypingAtTheEndOfAnUnendedLastLine",
                 "l1\nlast",
                 {keys::kDown, keys::kEnd, "!"},
                 "l1\nlast!"},
        EditCase{"DelAtTheEndOfTheTextChangesNothing",
                 "l1\nlast",
                 {keys::kDown, keys::kEnd, keys::kDel, "!"},
                 "l1\nlast!"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

// A file that cannot be loaded is refused with a message, and F2 afterwards cannot
// destroy it: the document is a new one under another name.
TEST_F(TextSoundnessTest, AFileTooLongToLoadIsRefusedAtStartUpAndStaysOnDisk) {
  const std::string big(60001, 'x');
  WriteFile("BIG.TXT", big);
  StartMorva({"BIG.TXT"});
  ASSERT_TRUE(PassTheResetPrompt()) << Screen();
  ASSERT_TRUE(session->WaitForText("OVER 60000", kScreenDeadlineMs)) << Screen();
  session->Send(keys::kF2);
  session->Pump(500);
  EXPECT_EQ(ReadFile("BIG.TXT"), big);
  Quit();
  EXPECT_EQ(ReadFile("BIG.TXT"), big);
}

TEST_F(TextSoundnessTest, ADirectoryOnTheCommandLineGetsAMessage) {
  std::filesystem::create_directory(directory / "sub");
  StartMorva({"sub"});
  ASSERT_TRUE(PassTheResetPrompt()) << Screen();
  EXPECT_TRUE(session->WaitForText("DIRECTORY: sub", kScreenDeadlineMs)) << Screen();
}

TEST_F(TextSoundnessTest, AnAbsolutePathOnTheCommandLineIsOpened) {
  Open((directory / "NOTES.TXT").string());
  EXPECT_TRUE(session->WaitForText("Notes on the examples", kScreenDeadlineMs)) << Screen();
}

// F3 on a file over the limit: the current, modified document and the file stay.
TEST_F(TextSoundnessTest, AFileTooLongToLoadFromTheBrowserLeavesTheDocument) {
  RemoveExamplesBut("NOTES.TXT");
  const std::string big(60001, 'x');
  WriteFile("BIG.TXT", big);
  Open("NOTES.TXT");
  session->Send("QQ");
  ASSERT_TRUE(session->WaitForText("QQNotes", kScreenDeadlineMs)) << Screen();
  session->Send(keys::kF3);
  ASSERT_TRUE(session->WaitForText("BIG.TXT", kScreenDeadlineMs)) << Screen();
  session->Send(keys::kEnter);
  // The modified document is offered for saving first; no.
  if (session->WaitForText("SAVE FILE NOW", 3000)) session->Send("n");
  ASSERT_TRUE(session->WaitForText("OVER 60000", kScreenDeadlineMs)) << Screen();
  EXPECT_TRUE(session->WaitForText("QQNotes", kScreenDeadlineMs)) << Screen();
  EXPECT_EQ(session->RowText(1).substr(49, 9), "NOTES.TXT");
  EXPECT_EQ(ReadFile("BIG.TXT"), big);
  // F2 still saves the document under its own name.
  const std::string notes = ReadFile("NOTES.TXT");
  EXPECT_TRUE(SaveAndExpect("NOTES.TXT", "QQ" + notes)) << Screen();
  EXPECT_EQ(ReadFile("BIG.TXT"), big);
}

// What the editor saves, it loads again: typing stops at the load's limit, with a notice.
TEST_F(TextSoundnessTest, ATextAtTheLimitRefusesMoreAndLoadsAgain) {
  const std::string line(99, 'y');
  std::string text;
  while (text.size() + 101 <= 59990) text += line + "\r\n";
  text += std::string(59990 - text.size(), 'z');
  WriteFile("FULL.TXT", text);
  Open("FULL.TXT");
  session->Send(std::string(20, 'a'));
  ASSERT_TRUE(session->WaitForText("TEXT FULL", kScreenDeadlineMs)) << Screen();
  ASSERT_TRUE(SaveAndExpect("FULL.TXT", std::string(10, 'a') + text)) << Screen();
  Quit();
  Open("FULL.TXT");
  EXPECT_TRUE(session->WaitForText("aaaaaaaaaayyy", kScreenDeadlineMs)) << Screen();
}

struct ExitCase {
  const char* name;
  std::vector<std::string> keys;
};

void PrintTo(const ExitCase& exit_case, std::ostream* out) {
  *out << exit_case.name;
}

class ExitAfterAFailedSaveTest : public TextSoundnessTest,
                                 public ::testing::WithParamInterface<ExitCase> {};

// The save the user asked for on the way out failed: the program stays, with the text.
TEST_P(ExitAfterAFailedSaveTest, StaysInTheProgram) {
  const std::filesystem::path work = directory / "work";
  std::filesystem::create_directory(work);
  std::filesystem::copy_file(directory / "NOTES.TXT", work / "NOTES.TXT");
  SessionOptions options;
  options.argv = {BuildPath("src/morva"), "NOTES.TXT"};
  options.directory = work.string();
  options.environment = {{"MORVA_COM2", "/nonexistent"}, {"MORVA_COM1", "/nonexistent"}};
  session = std::make_unique<TerminalSession>(options);
  ASSERT_TRUE(session->WaitForText("Notes on the examples", 15000)) << Screen();
  session->Send("QQ");
  ASSERT_TRUE(session->WaitForText("QQNotes", kScreenDeadlineMs)) << Screen();
  std::filesystem::remove_all(work);
  for (const std::string& key : GetParam().keys) {
    session->Pump(200);
    session->Send(key);
  }
  ASSERT_TRUE(session->WaitForText("SAVE ERROR", kScreenDeadlineMs)) << Screen();
  session->Send(" ");
  session->Pump(500);
  EXPECT_TRUE(session->Running());
  EXPECT_TRUE(session->WaitForText("QQNotes", kScreenDeadlineMs)) << Screen();
}

INSTANTIATE_TEST_SUITE_P(Exits, ExitAfterAFailedSaveTest,
                         ::testing::Values(ExitCase{"AltX", {keys::kAltX, "y"}},
                                           ExitCase{"FilesMenuExit", {kAltF, "e", "y"}}),
                         [](const ::testing::TestParamInfo<ExitCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(TextSoundnessTest, AnEmptiedTextAsksOnExitAndIsSavedEmpty) {
  WriteFile("E.TXT", "a\r\nb\r\n");
  Open("E.TXT");
  session->Send(kCtrlY);
  session->Send(kCtrlY);
  session->Send(keys::kAltX);
  ASSERT_TRUE(session->WaitForText("SAVE FILE NOW", kScreenDeadlineMs)) << Screen();
  session->Send("y");
  EXPECT_EQ(session->WaitExit(15000), 0);
  EXPECT_EQ(ReadFile("E.TXT"), "");
}

TEST_F(TextSoundnessTest, F2OnAnEmptyTextWritesTheEmptyFile) {
  WriteFile("E.TXT", "only line\n");
  Open("E.TXT");
  session->Send(kCtrlY);
  EXPECT_TRUE(SaveAndExpect("E.TXT", "")) << Screen();
  Quit();  // saved: no question
}

TEST_F(TextSoundnessTest, ASaveKeepsTheHardLinksOfTheFile) {
  WriteFile("F.TXT", "linked\n");
  ASSERT_EQ(link((directory / "F.TXT").c_str(), (directory / "LINK.TXT").c_str()), 0);
  Open("F.TXT");
  session->Send("X");
  ASSERT_TRUE(SaveAndExpect("F.TXT", "Xlinked\n")) << Screen();
  EXPECT_EQ(ReadFile("LINK.TXT"), "Xlinked\n");
  struct stat file {
  }, other{};
  ASSERT_EQ(stat((directory / "F.TXT").c_str(), &file), 0);
  ASSERT_EQ(stat((directory / "LINK.TXT").c_str(), &other), 0);
  EXPECT_EQ(file.st_ino, other.st_ino);
  EXPECT_EQ(file.st_nlink, 2u);
}

TEST_F(TextSoundnessTest, ASaveKeepsTheOwnerGroupAndModeOfAnotherUsersFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own a file of another user";
  WriteFile("F.TXT", "theirs\n");
  ASSERT_EQ(chown((directory / "F.TXT").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod((directory / "F.TXT").c_str(), 0664), 0);
  Open("F.TXT");
  session->Send("X");
  ASSERT_TRUE(SaveAndExpect("F.TXT", "Xtheirs\n")) << Screen();
  struct stat file {};
  ASSERT_EQ(stat((directory / "F.TXT").c_str(), &file), 0);
  EXPECT_EQ(file.st_uid, kNobody);
  EXPECT_EQ(file.st_gid, kNobody);
  EXPECT_EQ(file.st_mode & 07777, 0664u);
}

TEST_F(TextSoundnessTest, ASaveAsksBeforeOverwritingAFileChangedOnDisk) {
  WriteFile("F.TXT", "mine\n");
  Open("F.TXT");
  session->Send("X");
  ASSERT_TRUE(session->WaitForText("Xmine", kScreenDeadlineMs)) << Screen();
  // Another program writes the file meanwhile (its time stamp moves on).
  session->Pump(20);
  WriteFile("F.TXT", "written by another program\n");
  session->Send(keys::kF2);
  ASSERT_TRUE(session->WaitForText("CHANGED ON DISK", kScreenDeadlineMs)) << Screen();
  session->Send("n");
  session->Pump(500);
  EXPECT_EQ(ReadFile("F.TXT"), "written by another program\n");
  session->Send(keys::kF2);
  ASSERT_TRUE(session->WaitForText("CHANGED ON DISK", kScreenDeadlineMs)) << Screen();
  session->Send("y");
  EXPECT_TRUE(session->WaitFor([&] { return ReadFile("F.TXT") == "Xmine\n"; }, kScreenDeadlineMs));
}

// In a directory the user may not write, under a file-size limit: the save cannot go
// through a temporary file and the new text does not fit; the old file stays whole.
TEST_F(TextSoundnessTest, ASaveThatCannotBeWrittenWholeLeavesTheOldFileUnchanged) {
  const std::filesystem::path work = directory / "readonly";
  std::filesystem::create_directory(work);
  std::string old_text;
  for (int i = 0; i < 30; ++i) old_text += "old line " + std::to_string(i) + "\n";
  {
    std::ofstream out(work / "F.TXT", std::ios::binary);
    out << old_text;
  }
  std::string prefix = "prlimit --fsize=" + std::to_string(old_text.size() + 2);
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs setpriv to drop root";
    ASSERT_EQ(chown(directory.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown(work.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown((work / "F.TXT").c_str(), kNobody, kNobody), 0);
    prefix += " setpriv --reuid=65534 --regid=65534 --clear-groups";
  }
  ASSERT_EQ(chmod(work.c_str(), 0555), 0);
  OpenWrapped(prefix, "F.TXT", work.string());
  session->Send("XYZ");  // three bytes more than the limit lets through
  ASSERT_TRUE(session->WaitForText("XYZold line 0", kScreenDeadlineMs)) << Screen();
  session->Send(keys::kF2);
  EXPECT_TRUE(session->WaitForText("SAVE ERROR", kScreenDeadlineMs)) << Screen();
  std::ifstream in(work / "F.TXT", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old_text);
  session->Send(" ");
  // Within the limit the same in-place save goes through whole.
  session->Send(keys::kBackspace);
  session->Send(keys::kBackspace);
  session->Pump(300);
  session->Send(keys::kF2);
  EXPECT_TRUE(session->WaitFor(
      [&] {
        std::ifstream again(work / "F.TXT", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(again), {}) == "X" + old_text;
      },
      kScreenDeadlineMs))
      << Screen();
  chmod(work.c_str(), 0755);
}

}  // namespace
}  // namespace morva::testing

namespace morva::testing {
namespace {

constexpr char kCtrlZ[] = "\x1a";
constexpr char kCtrlR[] = "\x12";

// A source of 200 lines as an editor would copy it: leading blanks and TABs, and lines
// of 100 characters, well past the assembler layout's typing limit.
std::string PastedSource(const char* line_end) {
  std::string text;
  for (int i = 0; i < 200; ++i) {
    std::string line = (i % 3 == 0) ? "    " : (i % 3 == 1 ? "\t" : "");
    line += "LDAA #$" + std::to_string(10 + i % 90) + " ; line " + std::to_string(i) + " ";
    if (i % 2 == 0) line.resize(100, 'x');
    text += line + line_end;
  }
  return text;
}

class PasteTest : public TextSoundnessTest {
 protected:
  void Paste(const std::string& text) { session->Send("\x1b[200~" + text + "\x1b[201~"); }
};

TEST_F(PasteTest, ABracketedPasteArrivesExactlyInOneEditAndUndoesAsOne) {
  const std::string original = "\tORG\t$B700\r\n* end\r\n";
  WriteFile("PROG.ASS", original);
  StartMorva({"PROG.ASS"});
  ASSERT_TRUE(PassTheResetPrompt()) << Screen();
  session->Send(keys::kDown);
  ASSERT_TRUE(WaitForLine(2)) << Screen();
  // Terminals send CR for a pasted line end; the file's own line end goes in.
  Paste(PastedSource("\r"));
  const std::string pasted = "\tORG\t$B700\r\n" + PastedSource("\r\n") + "* end\r\n";
  ASSERT_TRUE(WaitForLine(202)) << Screen();
  ASSERT_TRUE(SaveAndExpect("PROG.ASS", pasted)) << Screen();
  // One Ctrl-Z takes the whole paste back; the mark is set again, as the text is not
  // the saved one; Ctrl-R makes it again.
  session->Send(kCtrlZ);
  ASSERT_TRUE(WaitForLine(2)) << Screen();
  ASSERT_TRUE(SaveAndExpect("PROG.ASS", original)) << Screen();
  session->Send(kCtrlR);
  ASSERT_TRUE(WaitForLine(202)) << Screen();
  session->Send(keys::kAltX);
  ASSERT_TRUE(session->WaitForText("SAVE FILE NOW", kScreenDeadlineMs)) << Screen();
  session->Send("y");
  EXPECT_EQ(session->WaitExit(15000), 0);
  EXPECT_EQ(ReadFile("PROG.ASS"), pasted);
}

TEST_F(PasteTest, PastedLineEndsBecomeTheFilesAndUtf8TheScreensCharacters) {
  WriteFile("LF.TXT", "end\n");
  Open("LF.TXT");
  Paste("a\r\nb\rc\nGr\xc3\xbc\xc3\x9f \xe2\x82\xac\n");
  ASSERT_TRUE(WaitForStatus("LINE:  5")) << Screen();
  // u-umlaut and sharp s are in the screen's character set, the euro sign is not.
  EXPECT_TRUE(SaveAndExpect("LF.TXT", "a\nb\nc\nGr\x81\xe1 ?\nend\n")) << ReadFile("LF.TXT");
}

// Undo and redo through typing, Enter, a line delete and a replace; the modified mark
// is clear exactly when the text equals the saved one.
TEST_F(PasteTest, UndoAndRedoThroughEditsAndAReplace) {
  WriteFile("U.TXT", "LOOP one\nLOOP two\n");
  Open("U.TXT");
  session->Send("ab");
  session->Send(keys::kEnter);
  session->Send(kCtrlY);  // deletes the line "LOOP one"
  ASSERT_TRUE(SaveAndExpect("U.TXT", "ab\nLOOP two\n")) << Screen();
  // Find and replace from the Ctrl-Q menu, all occurrences.
  session->Send("\x11");
  ASSERT_TRUE(session->WaitForText("CTRL_Q", kScreenDeadlineMs)) << Screen();
  session->Send("a");
  ASSERT_TRUE(session->WaitForText("REPLACE:", kScreenDeadlineMs)) << Screen();
  session->Send("LOOP\r");
  session->Send("LP\r");
  session->Send("\r");
  ASSERT_TRUE(session->WaitForText("Y=Yes  N=No  A=All", kScreenDeadlineMs)) << Screen();
  session->Send("a");
  ASSERT_TRUE(session->WaitForText("1 REPLACED", kScreenDeadlineMs)) << Screen();
  session->Send(keys::kEsc);
  ASSERT_TRUE(session->WaitForText("LP two", kScreenDeadlineMs)) << Screen();
  session->Pump(100);
  ASSERT_TRUE(SaveAndExpect("U.TXT", "ab\nLP two\n")) << Screen();
  session->Send(kCtrlZ);  // the replace
  session->Send(kCtrlZ);  // the line delete
  session->Send(kCtrlZ);  // Enter
  session->Send(kCtrlZ);  // the typed "ab"
  ASSERT_TRUE(session->WaitForText("LOOP one", kScreenDeadlineMs)) << Screen();
  ASSERT_TRUE(SaveAndExpect("U.TXT", "LOOP one\nLOOP two\n")) << Screen();
  session->Send(kCtrlR);
  session->Send(kCtrlR);
  session->Send(kCtrlR);
  session->Send(kCtrlR);
  ASSERT_TRUE(session->WaitForText("LP two", kScreenDeadlineMs)) << Screen();
  ASSERT_TRUE(SaveAndExpect("U.TXT", "ab\nLP two\n")) << Screen();
  // Saved: an undo leaves the mark set, and Alt-X asks.
  session->Send(kCtrlZ);
  session->Send(keys::kAltX);
  ASSERT_TRUE(session->WaitForText("SAVE FILE NOW", kScreenDeadlineMs)) << Screen();
  session->Send("n");
  EXPECT_EQ(session->WaitExit(15000), 0);
  EXPECT_EQ(ReadFile("U.TXT"), "ab\nLP two\n");
}

}  // namespace
}  // namespace morva::testing

namespace morva::testing {
namespace {

// F11 draws the debugger screen anew: the panels keep the values and captions they
// showed, never the stored image's sample values.
TEST_F(EndToEndTest, F11RedrawsThePanelsWithTheirValuesAndCaptions) {
  WriteFile("PROG.ASS", "\tORG\t$B700\r\n\tNOP\r\n");
  StartMorva({"PROG.ASS"});
  ASSERT_TRUE(PassTheResetPrompt()) << Screen();
  const std::string caption = Cells(59, 9, 21);
  const std::string flags = Cells(59, 2, 16);
  ASSERT_TRUE(WaitForCells(59, 10, "A= $  00")) << Screen();
  for (int press = 0; press < 2; ++press) {
    session->Send("\x1b[23~");  // F11
    session->Pump(300);
    ASSERT_TRUE(WaitForCells(59, 10, "A= $  00")) << Screen();
    EXPECT_EQ(Cells(59, 11, 8), "B= $  00") << Screen();
    EXPECT_EQ(Cells(59, 12, 8), "D= $0000") << Screen();
    EXPECT_EQ(Cells(59, 9, 21), caption) << Screen();
    EXPECT_EQ(Cells(59, 2, 16), flags) << Screen();
  }
}

}  // namespace
}  // namespace morva::testing

namespace morva::testing {
namespace {

constexpr char kAltFiles[] =
    "\x1b"
    "f";

class SaveWithNameTest : public EndToEndTest {
 protected:
  void OpenNotes() {
    StartMorva({"NOTES.TXT"});
    ASSERT_TRUE(session->WaitForText("Notes on the examples", 15000)) << Screen();
  }
  // Files menu, Save with Name; the field starts with the current name.
  void SaveWithName(const std::string& name) {
    session->Send(kAltFiles);
    ASSERT_TRUE(session->WaitForText("Save with Name", kScreenDeadlineMs)) << Screen();
    session->Send("u");
    ASSERT_TRUE(session->WaitForText("NOTES.TXT", kScreenDeadlineMs)) << Screen();
    session->Pump(200);
    for (int i = 0; i < 9; ++i) session->Send(keys::kBackspace);
    session->Send(name);
    session->Send(keys::kEnter);
  }
};

TEST_F(SaveWithNameTest, ALongNameWithBlanksIsWrittenAndShownInTheTitleAtOnce) {
  OpenNotes();
  const std::string notes = ReadFile("NOTES.TXT");
  SaveWithName("my notes on the examples.txt");
  ASSERT_TRUE(session->WaitFor([&] { return ReadFile("my notes on the examples.txt") == notes; },
                               kScreenDeadlineMs))
      << Screen();
  // The title field runs from column 50 up to the status at column 61.
  EXPECT_TRUE(WaitForCells(50, 1, "my notes on")) << Screen();
}

TEST_F(SaveWithNameTest, AnotherExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
  OpenNotes();
  WriteFile("OTHER.TXT", "keep me\n");
  SaveWithName("OTHER.TXT");
  ASSERT_TRUE(session->WaitForText("REPLACE EXISTING FILE?", kScreenDeadlineMs)) << Screen();
  session->Send("n");
  session->Pump(500);
  EXPECT_EQ(ReadFile("OTHER.TXT"), "keep me\n");
  EXPECT_TRUE(WaitForCells(50, 1, "NOTES.TXT")) << Screen();
  const std::string notes = ReadFile("NOTES.TXT");
  SaveWithName("OTHER.TXT");
  ASSERT_TRUE(session->WaitForText("REPLACE EXISTING FILE?", kScreenDeadlineMs)) << Screen();
  session->Send("y");
  EXPECT_TRUE(session->WaitFor([&] { return ReadFile("OTHER.TXT") == notes; }, kScreenDeadlineMs))
      << Screen();
  EXPECT_TRUE(WaitForCells(50, 1, "OTHER.TXT")) << Screen();
}

}  // namespace
}  // namespace morva::testing
