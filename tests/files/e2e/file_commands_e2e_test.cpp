// The browser, the pick list, help, find and the shell in the real program, driven
// through a pseudo-terminal. Every wait polls the screen with a generous deadline.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "terminal_session.h"

namespace morva {
namespace {

namespace fs = std::filesystem;
using testing::BuildPath;
using testing::SessionOptions;
using testing::TerminalSession;

// Each test writes its files into a temporary directory, starts the built program there and plays
// the user: it sends the bytes of a key and waits until the screen shows the result. MakeFile has
// to come before Start, because the browser and the command line work on what the directory holds
// by then. Start keeps the session in session_, where tests pick it up after a helper that returns
// a bool. The waits between keys matter too: a key sent before its window is up would go to
// whatever had the keyboard before.
constexpr char kF1[] = "\x1bOP";
constexpr char kF3[] = "\x1bOR";
constexpr char kF5[] = "\x1b[15~";
constexpr char kAltF3[] = "\x1b[1;3R";
constexpr char kDown[] = "\x1b[B";
constexpr char kRight[] = "\x1b[C";
constexpr char kCtrlQ[] = "\x11";
constexpr char kCtrlL[] = "\x0c";

class FileCommandsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = BuildPath("src/morva");
    // GTEST_SKIP returns from SetUp and the test body is not run, but TearDown still is, with
    // directory_ empty.
    if (!fs::exists(program_)) GTEST_SKIP() << "morva is not built";
    // The process id keeps test processes that run side by side apart; tests within one process
    // reuse the name, which works because TearDown removes the directory.
    directory_ = fs::temp_directory_path() / ("morva_e2e_files_" + std::to_string(getpid()));
    fs::create_directories(directory_);
  }
  void TearDown() override {
    // The session goes first, so that its object is gone before the directory it was started in is
    // deleted.
    session_.reset();
    if (!directory_.empty()) fs::remove_all(directory_);
  }
  void MakeFile(const std::string& name, const std::string& contents) {
    std::ofstream(directory_ / name, std::ios::binary) << contents;
  }
  // The returned reference stays valid until the next Start or TearDown replaces or drops
  // session_.
  TerminalSession& Start(std::vector<std::string> arguments = {},
                         std::vector<std::pair<std::string, std::string>> environment = {}) {
    SessionOptions options;
    options.argv = {program_};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    options.directory = directory_.string();
    // A fixed shell keeps the F5 test independent of the user's own, and both port settings name a
    // path that no test creates, so a run does not depend on the machine's serial ports.
    options.environment = {{"SHELL", "/bin/sh"},
                           {"MORVA_COM1", (directory_ / "no-port").string()},
                           {"MORVA_COM2", (directory_ / "no-port").string()}};
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    session_ = std::make_unique<TerminalSession>(options);
    return *session_;
  }
  // Writes the one text file of the directory, starts on the browser of the "*.txt"
  // files and opens it; true once `shown`, a text of it, is on the screen.
  bool StartOnTheTextFile(const std::string& name, const std::string& contents,
                          const std::string& shown) {
    MakeFile(name, contents);
    TerminalSession& session = Start({"txt"});
    if (!session.WaitForText("Open File")) return false;
    session.Send("\r");
    return session.WaitForText(shown);
  }
  // Ctrl-Q: true once its menu of find and replace shows.
  static bool OpenFindMenu(TerminalSession& session) {
    session.Send(kCtrlQ);
    // The letter that chooses find or replace has to wait for this, or it would be typed into the
    // text.
    return session.WaitForText("CTRL_Q");
  }
  // Alt-F, Directory: true once the browser on every file shows.
  static bool OpenDirectory(TerminalSession& session) {
    // The literal is split because f is a hexadecimal digit: written together, it would be read as
    // part of the escape instead of as a key after Esc.
    session.Send(
        "\x1b"
        "f");
    if (!session.WaitForText("Load")) return false;
    session.Send("d");
    return session.WaitForText("Open File");
  }
  // True once `text` has gone from the screen.
  static bool WaitUntilGone(TerminalSession& session, const std::string& text) {
    // A text that was never there passes at once, so callers first wait for it to appear.
    return session.WaitFor([&] { return session.ScreenText().find(text) == std::string::npos; });
  }
  // True once the plain editor's status shows the line.
  bool ShowsLine(TerminalSession& session, int line) {
    char status[16];
    snprintf(status, sizeof status, "LINE:%3d", line);
    return session.WaitFor([&] { return session.RowText(1).find(status) != std::string::npos; });
  }

  // The ASCII characters of `count` cells from (column, row); others become '?'.
  static std::string Cells(TerminalSession& session, int column, int row, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      const char32_t c = session.CharacterAt(column + i, row);
      text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return text;
  }

  std::string program_;
  fs::path directory_;
  std::unique_ptr<TerminalSession> session_;
};

TEST_F(FileCommandsEndToEnd, BrowserShowsTheExtensionsAndOpensTheChoice) {
  MakeFile("PROG.LST", "listing line one\r\n");
  MakeFile("PROG.OBJ", "x");
  MakeFile("LX.EXE", "x");
  MakeFile("README", "x");
  MakeFile("NOTES.TXT", "first note\r\n");
  // Without a "*.ct" or "*.ass" file the browser opens at start-up.
  TerminalSession& session = Start();
  ASSERT_TRUE(session.WaitForText("Open File"));
  // Extensions in name order: NOTES.TXT before PROG.LST.
  EXPECT_EQ(Cells(session, 7, 4, 5), "*.TXT");
  EXPECT_EQ(Cells(session, 7, 5, 5), "*.LST");
  // The third place is blank: OBJ, EXE and the name without an extension get no pattern.
  EXPECT_EQ(Cells(session, 7, 6, 6), "      ");
  session.Send(kDown);
  session.Send("\r");
  ASSERT_TRUE(session.WaitForText("listing line one"));
  // F3 from the editor: the same patterns again, and the other file opens.
  session.Send(kF3);
  ASSERT_TRUE(session.WaitForText("Open File"));
  EXPECT_EQ(Cells(session, 7, 4, 5), "*.TXT");
  session.Send("\x1b[A");
  session.Send("\r");
  EXPECT_TRUE(session.WaitForText("first note"));
}

TEST_F(FileCommandsEndToEnd, BrowserListsOnlyAssAndLstBesideObjExeAndReadme) {
  MakeFile("PROG.ASS", "* a source\r\n");
  MakeFile("PROG.LST", "x\r\n");
  MakeFile("PROG.OBJ", "x");
  MakeFile("LX.EXE", "x");
  MakeFile("README", "x");
  TerminalSession& session = Start({"lst"});  // an extension argument: straight to the browser
  ASSERT_TRUE(session.WaitForText("Open File"));
  EXPECT_EQ(Cells(session, 7, 4, 5), "*.ASS");
  EXPECT_EQ(Cells(session, 7, 5, 5), "*.LST");
  EXPECT_EQ(Cells(session, 7, 6, 6), "      ");
}

TEST_F(FileCommandsEndToEnd, PickListBringsBackTheCursorPosition) {
  MakeFile("A.TXT", "a1\r\na2\r\na3\r\na4\r\n");
  MakeFile("B.TXT", "b1\r\n");
  TerminalSession& session = Start({"txt"});
  ASSERT_TRUE(session.WaitForText("Open File"));
  session.Send("\r");  // A.TXT
  ASSERT_TRUE(session.WaitForText("a4"));
  session.Send(kDown);
  session.Send(kDown);
  ASSERT_TRUE(ShowsLine(session, 3));
  session.Send(kF3);
  ASSERT_TRUE(session.WaitForText("Open File"));
  session.Send("\x1b[C");  // into the panel
  session.Send("\x1b[C");  // B.TXT
  session.Send("\r");
  ASSERT_TRUE(session.WaitForText("b1"));
  ASSERT_TRUE(ShowsLine(session, 1));
  session.Send(kAltF3);
  ASSERT_TRUE(
      session.WaitFor([&] { return session.RowText(4).find("A.TXT") != std::string::npos; }));
  session.Send("\r");
  EXPECT_TRUE(ShowsLine(session, 3));
}

TEST_F(FileCommandsEndToEnd, TheSixtiethNameOfADirectoryOpens) {
  for (int i = 0; i < 60; ++i) {
    MakeFile("G" + std::to_string(100 + i) + ".TXT", "file G" + std::to_string(100 + i) + "\r\n");
  }
  TerminalSession& session = Start({"txt"});
  ASSERT_TRUE(session.WaitForText("G102.TXT"));
  session.Send(kRight);
  // The first Right enters the panel at G100. With three names to a row, 19 Downs pass 57 names
  // and two Rights two more: 57 + 2 = 59, which is G159, the sixtieth.
  for (int i = 0; i < 19; ++i) session.Send(kDown);
  session.Send(kRight);
  session.Send(kRight);
  ASSERT_TRUE(session.WaitForText("G159.TXT"));
  session.Send("\r");
  EXPECT_TRUE(session.WaitForText("file G159"));
}

TEST_F(FileCommandsEndToEnd, TwoLongNamesAreToldApartAndOpenedSeparately) {
  // Both names have twelve characters before the dot and share the first eleven, so a plain cut to
  // eight would make them equal; the number after the tilde keeps them apart.
  MakeFile("projectfile1.txt", "first project\r\n");
  MakeFile("projectfile2.txt", "second project\r\n");
  TerminalSession& session = Start({"txt"});
  ASSERT_TRUE(session.WaitForText("projec~1.txt"));
  ASSERT_TRUE(session.WaitForText("projec~2.txt"));
  session.Send(kRight);
  session.Send(kRight);
  ASSERT_TRUE(session.WaitForText(" projectfile2.txt "));  // the highlighted name, whole
  session.Send("\r");
  ASSERT_TRUE(session.WaitForText("second project"));
  session.Send(kF3);
  ASSERT_TRUE(session.WaitForText("Open File"));
  session.Send(kRight);
  session.Send("\r");
  EXPECT_TRUE(session.WaitForText("first project"));
}

TEST_F(FileCommandsEndToEnd, AUtf8NameIsShownAndOpened) {
  // C3 9C is the UTF-8 form of the umlaut. The literal is split there because b is a hexadecimal
  // digit and would be drawn into the escape.
  MakeFile(
      "\xC3\x9C"
      "bung.txt",
      "Aufgabe eins\r\n");  // Übung.txt
  TerminalSession& session = Start({"txt"});
  ASSERT_TRUE(
      session.WaitForText("\xC3\x9C"
                          "bung.txt"));
  session.Send("\r");
  ASSERT_TRUE(session.WaitForText("Aufgabe eins"));
  EXPECT_NE(session.RowText(1).find("\xC3\x9C"
                                    "bung.txt"),
            std::string::npos);  // the title
  session.Send(kAltF3);
  EXPECT_TRUE(session.WaitFor([&] {
    return session.RowText(4).find(
               "\xC3\x9C"
               "bung.txt") != std::string::npos;
  }));
}

TEST_F(FileCommandsEndToEnd, PickListHoldsOnTheCommandLineAndTheDirectoryPaths) {
  MakeFile("A.TXT", "a1\r\na2\r\na3\r\n");
  MakeFile("B.TXT", "b1\r\n");
  // The name is given with ./ while the browser hands over a plain A.TXT; both must lead to one
  // entry of the pick list.
  TerminalSession& session = Start({"./A.TXT"});
  ASSERT_TRUE(session.WaitForText("a3"));
  session.Send(kDown);
  session.Send(kDown);
  ASSERT_TRUE(ShowsLine(session, 3));
  ASSERT_TRUE(OpenDirectory(session));
  EXPECT_EQ(Cells(session, 7, 4, 3), "*.*");
  session.Send(kRight);
  session.Send(kRight);  // B.TXT
  session.Send("\r");
  ASSERT_TRUE(session.WaitForText("b1"));
  session.Send(kAltF3);
  ASSERT_TRUE(session.WaitFor([&] { return Cells(session, 12, 4, 7) == "A.TXT  "; }));
  EXPECT_EQ(Cells(session, 12, 5, 7), "B.TXT  ");
  session.Send("\x1b");
  // Besides showing that the list is closed, the wait keeps this lone Esc apart from the Esc and f
  // that OpenDirectory sends next.
  ASSERT_TRUE(session.WaitFor([&] { return Cells(session, 12, 4, 7) != "A.TXT  "; }));
  // Back to A.TXT through the browser: the same entry, so its line comes back.
  ASSERT_TRUE(OpenDirectory(session));
  session.Send(kRight);
  session.Send(kRight);
  session.Send("\x1b[D");  // A.TXT
  session.Send("\r");
  ASSERT_TRUE(session.WaitForText("a3"));
  EXPECT_TRUE(ShowsLine(session, 3));
}

TEST_F(FileCommandsEndToEnd, F1OnLdaaOpensItsTopic) {
  ASSERT_TRUE(StartOnTheTextFile("CODE.TXT", " ldaa #1\r\n", "ldaa #1"));
  TerminalSession& session = *session_;
  session.Send(kF1);
  ASSERT_TRUE(session.WaitForText("ESC = EXIT"));
  EXPECT_EQ(Cells(session, 13, 6, 4), "LDAA");
  session.Send("\x1b");
  EXPECT_TRUE(WaitUntilGone(session, "ESC = EXIT"));
}

TEST_F(FileCommandsEndToEnd, HelpPagesToItsEndAndStopsThere) {
  std::ifstream help_file(BuildPath("src/HELPFILE.H11"), std::ios::binary);
  ASSERT_TRUE(help_file.good());
  std::vector<std::string> lines;
  for (std::string line; std::getline(help_file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  // More than 12 lines are needed for paging to move at all, and they keep the unsigned
  // subtraction of 11 below from wrapping.
  ASSERT_GT(lines.size(), 12u);
  ASSERT_TRUE(StartOnTheTextFile("CODE.TXT", " nop\r\n", " nop"));
  TerminalSession& session = *session_;
  session.Send(kF1);
  ASSERT_TRUE(session.WaitForText("ESC = EXIT"));
  // The window holds 12 lines, in rows 6 to 17. With 100 lines the last full window starts at 100
  // - 11 = 89 and shows 89 to 100.
  const std::string last_window = "LINE: " + std::to_string(lines.size() - 11);
  session.Send("\x1b[6~");  // PgDn: a window further
  ASSERT_TRUE(session.WaitForText("LINE: "));
  session.Send("\x1b[F");  // End
  ASSERT_TRUE(session.WaitForText(last_window));
  EXPECT_EQ(Cells(session, 13, 17, static_cast<int>(std::min<size_t>(lines.back().size(), 56))),
            lines.back().substr(0, 56));
  session.Send("\x1b[6~");
  session.Send("\x1b[B");
  // The text waited for is already on the screen, so without this pause the check could pass
  // before the two keys had been handled.
  session.Pump(200);
  EXPECT_TRUE(session.WaitForText(last_window));  // no further: the window stays full
  session.Send("\x1b[H");                         // Home
  EXPECT_TRUE(session.WaitFor([&] { return Cells(session, 52, 18, 8) == "LINE: 1?"; }));
}

TEST_F(FileCommandsEndToEnd, CtrlQFindsAndCtrlLStepsOn) {
  ASSERT_TRUE(
      StartOnTheTextFile("LOOPS.TXT", "start\r\nLOOP one\r\nmiddle\r\nLOOP two\r\n", "LOOP two"));
  TerminalSession& session = *session_;
  ASSERT_TRUE(OpenFindMenu(session));
  session.Send("f");
  ASSERT_TRUE(session.WaitForText("Option"));
  session.Send("LOOP\r");
  ASSERT_TRUE(ShowsLine(session, 2));
  session.Send(kCtrlL);
  EXPECT_TRUE(ShowsLine(session, 4));
}

TEST_F(FileCommandsEndToEnd, ReplacingLoopWithLpMakesExactlyLp) {
  ASSERT_TRUE(StartOnTheTextFile("LOOPS.TXT", "LOOP NOP\r\n BRA LOOP\r\n", "BRA LOOP"));
  TerminalSession& session = *session_;
  ASSERT_TRUE(OpenFindMenu(session));
  session.Send("a");
  ASSERT_TRUE(session.WaitForText("REPLACE:"));
  session.Send("LOOP\r");  // Enter moves on to the REPLACE field
  session.Send("LP\r");
  session.Send("\r");  // Enter in the Option field starts
  ASSERT_TRUE(session.WaitForText("Y=Yes  N=No  A=All"));
  session.Send("a");
  ASSERT_TRUE(session.WaitForText("2 REPLACED"));
  session.Send("\x1b");
  ASSERT_TRUE(WaitUntilGone(session, "REPLACED"));
  // Nine cells cover the old lines as well, "LOOP NOP" with eight characters and " BRA LOOP" with
  // nine, so leftovers of the longer text would show.
  EXPECT_EQ(session.RowText(2).substr(0, 9), "LP NOP   ");
  EXPECT_EQ(session.RowText(3).substr(0, 9), " BRA LP  ");
  session.Send("\x1bOQ");  // F2: the file holds exactly the replacements
  // The program saves in its own time, so the file is read anew on each poll until its bytes
  // match.
  ASSERT_TRUE(session.WaitFor([&] {
    std::ifstream file(directory_ / "LOOPS.TXT", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {}) == "LP NOP\r\n BRA LP\r\n";
  }));
}

TEST_F(FileCommandsEndToEnd, ReplacingInAnAssemblerSourceFollowsTheOccurrences) {
  std::string source = "LOOP\tNOP\r\n";
  for (int i = 0; i < 30; ++i) source += "\tNOP\r\n";
  source += "\tBRA LOOP\r\n";
  MakeFile("PROG.ASS", source);
  TerminalSession& session = Start({"PROG.ASS"});
  ASSERT_TRUE(session.WaitForText("NOP"));
  ASSERT_TRUE(OpenFindMenu(session));
  // Sent in one go: a chooses replace, the two texts end with Enter, and the last Enter leaves the
  // Option field and starts.
  session.Send("aLOOP\rLP\r\r");
  ASSERT_TRUE(session.WaitForText("REPLACE ?  LINE 1 "));
  session.Send("y");
  ASSERT_TRUE(session.WaitForText("REPLACE ?  LINE 32 "));
  EXPECT_TRUE(session.WaitForText("BRA LOOP"));  // the view has moved to it
  session.Send("y");
  ASSERT_TRUE(session.WaitForText("2 REPLACED"));
  session.Send(" ");
  EXPECT_TRUE(session.WaitForText("BRA LP"));
  EXPECT_TRUE(WaitUntilGone(session, "REPLACED"));
}

TEST_F(FileCommandsEndToEnd, ASearchWithoutOccurrenceSaysNotFound) {
  ASSERT_TRUE(StartOnTheTextFile("NOTE.TXT", "nothing here\r\n", "nothing here"));
  TerminalSession& session = *session_;
  ASSERT_TRUE(OpenFindMenu(session));
  session.Send("fZZZ\r");
  ASSERT_TRUE(session.WaitForText("NOT FOUND"));
  EXPECT_EQ(session.AttributeAt(23, 4), 0x70);
  session.Send(" ");
  // The first message must be gone, or the wait after Ctrl-L would find it again and prove
  // nothing.
  ASSERT_TRUE(WaitUntilGone(session, "NOT FOUND"));
  session.Send(kCtrlL);  // the same search again, without a window
  EXPECT_TRUE(session.WaitForText("NOT FOUND"));
}

TEST_F(FileCommandsEndToEnd, AFailedExternalAssemblerLeavesNoNoticeAfterTheKey) {
  MakeFile("NOTE.TXT", "a note\r\n");
  TerminalSession& session =
      Start({"NOTE.TXT"}, {{"MORVA_ASSEMBLER", (directory_ / "no-assembler").string()}});
  ASSERT_TRUE(session.WaitForText("a note"));
  const std::string menu_line = session.RowText(1);
  session.Send("\x1b[20;5~");  // Ctrl-F9
  ASSERT_TRUE(session.WaitForText("cannot be started"));
  session.Send(" ");
  ASSERT_TRUE(session.WaitFor([&] { return session.RowText(25) == std::string(80, ' '); }));
  EXPECT_EQ(session.AttributeAt(1, 25), 0x70);
  EXPECT_EQ(session.RowText(1), menu_line);
  EXPECT_NE(session.RowText(2).find("a note"), std::string::npos);
}

TEST_F(FileCommandsEndToEnd, ShellExitBringsTheScreenBackExactly) {
  ASSERT_TRUE(StartOnTheTextFile("NOTE.TXT", "a note\r\n", "a note"));
  TerminalSession& session = *session_;
  // Lets output still on its way arrive, since a half-drawn screen kept here would not match
  // later.
  session.Pump(300);
  const std::string before = session.ScreenText();
  session.Send(kF5);
  ASSERT_TRUE(session.WaitForText("TYPE EXIT TO RETURN TO MORVA"));
  session.Send("exit\r");
  EXPECT_TRUE(session.WaitFor([&] { return session.ScreenText() == before; }));
}

}  // namespace
}  // namespace morva
