// The real program in an 80 x 25 terminal: the debugger screen for an assembler source,
// and the exit that leaves the terminal as it found it.
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sstream>
#include <string>

#include "e2e_fixture.h"
#include "frame/screen.h"
#include "frame/screen_images.h"
#include "platform/cp437.h"

namespace morva::testing {
namespace {

// Cells of the debugger screen that the program writes over the stored image: the
// listing and source windows, the register values and condition codes, the status,
// the INFO box's interior, the memory rows and the captions.
bool Overwritten(int column, int row) {
  // The listing fills columns 1 to 11 and the source starts at 13; their contents depend on the
  // file, so the stored image cannot predict them.
  if (row >= 2 && row <= 19 && column <= 57 && column != 12) return true;
  // The line between the two windows belongs to the image and stays under comparison.
  if (row >= 2 && row <= 19 && column == 12) return false;
  if (row == 1 && column == 60) return true;                                // INS
  if (row == 2 && column >= 59 && column <= 75) return true;                // flag values
  if ((row == 2 || row == 7) && column >= 78 && column <= 79) return true;  // PC, SP captions
  if ((row == 3 || row == 8) && column >= 76 && column <= 79) return true;  // PC, SP
  if (row == 9 && column >= 59 && column <= 79) return true;                // F4 caption
  if (row >= 10 && row <= 15 && column >= 59 && column <= 79) return true;  // registers
  if (row == 16 && column >= 59 && column <= 79) return true;               // LINE/COL
  if (row >= 20 && row <= 24 && column >= 59 && column <= 79) return true;  // INFO text
  if (row >= 21 && row <= 24 && column >= 2 && column <= 55) return true;   // memory rows
  if (row == 25 && column >= 2 && column <= 21) return true;                // range caption
  if (row == 25 && column >= 58) return true;                               // link status
  // What no rule above names must match the image in character and colour. A rule drawn too wide
  // hides real differences, so keep new ones as tight as the text they cover.
  return false;
}

// Builds the expected screen from the stored images with the program's own drawing code and
// compares it with what the terminal received, leaving out the cells named by Overwritten.
TEST_F(EndToEndTest, AnAssemblerSourceShowsTheDebuggerScreenCellForCell) {
  StartMorva({"COUNTER.ASS"});
  ASSERT_TRUE(PassTheResetPrompt()) << session->ScreenText();
  // The listing appears once the source is assembled; comparing earlier could meet a screen still
  // being drawn.
  ASSERT_TRUE(session->WaitForText("B700 7F0000", kScreenDeadlineMs)) << session->ScreenText();
  // The INFO box is wiped with its own image before every assembly.
  VideoMemory expected_screen;
  // The order matters: the INFO box is laid over the main image and replaces its cells there.
  DrawImage(expected_screen, MainScreenImage(), 1, 1);
  DrawImageRows(expected_screen, InfoBoxImage(), 58, 19, 6);
  int mismatches = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (Overwritten(column, row)) continue;
      // The images store code page 437 bytes, while the session reports Unicode, so the expected
      // character is translated first.
      const char32_t expected = kCp437ToUnicode[CellCharacter(expected_screen.At(column, row))];
      const uint8_t attribute = CellAttribute(expected_screen.At(column, row));
      if (session->CharacterAt(column, row) != expected ||
          session->AttributeAt(column, row) != attribute) {
        // All differences are counted, but the first nine are printed, so that a shifted screen
        // does not flood the log.
        if (++mismatches < 10) {
          ADD_FAILURE() << "cell (" << column << ", " << row << "): got U+" << std::hex
                        << static_cast<uint32_t>(session->CharacterAt(column, row)) << " attr "
                        << int(session->AttributeAt(column, row)) << ", want U+"
                        << static_cast<uint32_t>(expected) << " attr " << int(attribute);
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  // The listing stands beside the source: the first code line shows its address and bytes.
  EXPECT_NE(session->ScreenText().find("B700 7F0000║START"), std::string::npos)
      << session->ScreenText();
}

TEST_F(EndToEndTest, AltXEndsWithTheMessageAndGivesTheTerminalBack) {
  // A shell records the terminal's modes before and after, so they can be compared.
  SessionOptions options;
  // The argument after the script becomes $0, the path of morva. The shell ends with morva's
  // status, so WaitExit below sees that and not the status of the last stty.
  options.argv = {"/bin/sh", "-c",
                  "stty -g > before.txt; \"$0\" COUNTER.ASS; status=$?; stty -g > after.txt; "
                  "exit $status",
                  BuildPath("src/morva")};
  options.directory = directory.string();
  options.environment = {{"MORVA_COM2", "/nonexistent"}};
  session = std::make_unique<TerminalSession>(options);
  ASSERT_TRUE(PassTheResetPrompt()) << session->ScreenText();
  session->Send(keys::kAltX);
  EXPECT_EQ(session->WaitExit(30000), 0);
  EXPECT_EQ(session->RowText(1).substr(0, 15), "editor ausstieg");
  // Two samples, one under the message and one in the middle, show that the debugger's colours are
  // gone: 0x07 is light grey on black.
  EXPECT_EQ(session->AttributeAt(1, 1), 0x07);
  EXPECT_EQ(session->AttributeAt(40, 10), 0x07);
  EXPECT_EQ(ReadFile("before.txt"), ReadFile("after.txt"));
  // Two empty files would be equal too, so the recording itself is checked.
  EXPECT_FALSE(ReadFile("before.txt").empty());
}

// The texts in both languages: the INFO box's error, the register panel's legend (a
// box of the stored debugger screen) and the exit line, with the user's exit status 0.
struct LanguageCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> environment;
  // Compared from column 58 of row 20; the 2 is the number of the faulty source line.
  const char* error_line;
  // Eight characters, the width read from the panel, which is why the German word carries a
  // trailing blank.
  const char* legend;
  const char* exit_line;
};
// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// LanguageCase.
void PrintTo(const LanguageCase& c, std::ostream* out) {
  *out << c.name;
}

class LanguageTest : public EndToEndTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageTest, ErrorBoxAndExitLineInTheLanguage) {
  WriteFile("BAD.ASS", " ORG $B700\r\n LDAA $100,X\r\n");
  SessionOptions options;
  options.argv = {BuildPath("src/morva"), "BAD.ASS"};
  options.directory = directory.string();
  options.environment = GetParam().environment;
  // Added to each case's own variables, so the cases differ in their language settings alone.
  options.environment.push_back({"MORVA_COM2", "/nonexistent"});
  session = std::make_unique<TerminalSession>(options);
  ASSERT_TRUE(PassTheResetPrompt()) << Screen();
  // The wait also covers the assembly; the legend is read afterwards without one.
  EXPECT_TRUE(WaitForCells(58, 20, GetParam().error_line)) << Screen();
  EXPECT_EQ(Cells(69, 7, 8), GetParam().legend) << Screen();
  // The text was not changed, so Alt-X leaves without asking about saving.
  session->Send(keys::kAltX);
  EXPECT_EQ(session->WaitExit(30000), 0);
  // Compared over the length of the expected line, as the row continues after it.
  EXPECT_EQ(session->RowText(1).substr(0, std::string(GetParam().exit_line).size()),
            GetParam().exit_line);
}

// The last case expects English although LANG is German: LC_ALL takes precedence over LANG. The
// names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Languages, LanguageTest,
    ::testing::Values(
        LanguageCase{"German",
                     {{"MORVA_LANG", "de"}},
                     "Z:2 Ind. Adressierung (",
                     "NEGATIV ",
                     "editor ausstieg"},
        LanguageCase{"English",
                     {{"MORVA_LANG", "en"}},
                     "Z:2 bad indexed operand",
                     "NEGATIVE",
                     "editor exit"},
        LanguageCase{
            "GermanLocale",
            {{"MORVA_LANG", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "de_DE.UTF-8"}},
            "Z:2 Ind. Adressierung (",
            "NEGATIV ",
            "editor ausstieg"},
        LanguageCase{"OtherLocale",
                     {{"MORVA_LANG", ""}, {"LC_ALL", "C.UTF-8"}, {"LANG", "de_DE.UTF-8"}},
                     "Z:2 bad indexed operand",
                     "NEGATIVE",
                     "editor exit"}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

// Mouse input is sent as SGR reports: button, column, row, then M for a press or m for a release.
// Each move is confirmed by the line number in the status before the next report goes out.
TEST_F(EndToEndTest, AClickPlacesTheCursorAndTheWheelScrollsTheText) {
  StartMorva({"COUNTER.ASS"});
  ASSERT_TRUE(PassTheResetPrompt()) << Screen();
  ASSERT_TRUE(WaitForLine(1)) << Screen();
  // The source window starts at column 13, row 2: (17, 7) is line 6, column 5.
  session->Send("\x1b[<0;17;7M\x1b[<0;17;7m");
  ASSERT_TRUE(WaitForLine(6)) << Screen();
  EXPECT_TRUE(WaitForCells(61, 16, LineStatus(6) + " COL: 5")) << Screen();
  // The terminal's own cursor stands on the clicked cell, as the text has not scrolled.
  EXPECT_EQ(session->Cursor(), std::make_pair(17, 7));
  // Button 65 is the wheel turned down and moves three lines, 6 to 9. Button 64 turns it up, and
  // two notches lead from 9 back to 3.
  session->Send("\x1b[<65;17;7M");
  EXPECT_TRUE(WaitForLine(9)) << Screen();
  session->Send("\x1b[<64;17;7M\x1b[<64;17;7M");
  EXPECT_TRUE(WaitForLine(3)) << Screen();
  // A click on the register panel moves nothing.
  session->Send("\x1b[<0;70;12M\x1b[<0;70;12m");
  session->Send(keys::kDown);
  EXPECT_TRUE(WaitForLine(4)) << Screen();
}

TEST_F(EndToEndTest, AClickDoesNotAnswerADialog) {
  StartMorva({"COUNTER.ASS"});
  ASSERT_TRUE(PassTheResetPrompt()) << Screen();
  // An unsaved change makes Alt-X ask first, which brings up the dialog this test needs.
  session->Send("x");
  session->Send(keys::kAltX);
  ASSERT_TRUE(session->WaitForText("SAVE FILE NOW", kScreenDeadlineMs)) << Screen();
  // Press, release and a turn of the wheel, at a spot that would move the cursor if no dialog were
  // open.
  session->Send("\x1b[<0;17;7M\x1b[<0;17;7m\x1b[<65;17;7M");
  // Nothing is expected to happen, so there is no text to wait for; the pause gives a wrong
  // reaction time to show.
  session->Pump(500);
  EXPECT_TRUE(session->Running());
  EXPECT_NE(Screen().find("SAVE FILE NOW"), std::string::npos) << Screen();
  session->Send("n");
  EXPECT_EQ(session->WaitExit(30000), 0);
}

// The title shows the file while MORVA runs; at every exit the terminal gets back its
// title and stops reporting the mouse.
class TitleAndMouseAtExit : public EndToEndTest, public ::testing::WithParamInterface<bool> {};

// Reads the raw output instead of the screen, because title and mouse sequences leave no trace in
// the cells. Both ways out, the key and the signal, go through the same checks.
TEST_P(TitleAndMouseAtExit, AreRestored) {
  const bool by_signal = GetParam();
  StartMorva({"COUNTER.ASS"});
  ASSERT_TRUE(PassTheResetPrompt()) << Screen();
  const std::string title = "\x1b]2;MORVA - COUNTER.ASS\x07";
  ASSERT_TRUE(session->WaitFor([&] { return session->Output().find(title) != std::string::npos; },
                               kScreenDeadlineMs));
  const std::string& output = session->Output();
  // The terminal is asked to put its title on a stack, which must happen before the program sets
  // its own, or the old title would be lost.
  const size_t saved = output.find("\x1b[22;0t");
  ASSERT_NE(saved, std::string::npos);
  EXPECT_LT(saved, output.find(title));
  // 1000 turns on button reports and 1006 the SGR form of them, the form the click tests send.
  EXPECT_NE(output.find("\x1b[?1000h\x1b[?1006h"), std::string::npos);
  if (by_signal) {
    kill(session->pid(), SIGTERM);
  } else {
    session->Send(keys::kAltX);
  }
  const int status = session->WaitExit(30000);
  // An end by SIGTERM is told apart from a normal exit by status 1.
  EXPECT_EQ(status, by_signal ? 1 : 0);
  const std::string& all = session->Output();
  EXPECT_GT(all.rfind("\x1b[23;0t"), all.rfind(title));
  EXPECT_GT(all.rfind("\x1b[?1000l"), all.rfind("\x1b[?1000h"));
  EXPECT_GT(all.rfind("\x1b[?1006l"), all.rfind("\x1b[?1006h"));
}

// Bool() supplies false and true, so the test runs once for each way out.
INSTANTIATE_TEST_SUITE_P(Exits, TitleAndMouseAtExit, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("BySigterm") : std::string("ByAltX");
                         });

TEST_F(EndToEndTest, HelpAndVersionAnswerWithoutATerminal) {
  for (const char* program : {"src/morva", "sim/hc11sim", "tools/morva-asm"}) {
    for (const char* option : {"--help", "--version"}) {
      // Input comes from /dev/null and output goes into a pipe, so neither is a terminal. Error
      // output is merged in and checked along with the rest.
      const std::string command = BuildPath(program) + " " + option + " </dev/null 2>&1";
      std::FILE* pipe = popen(command.c_str(), "r");
      ASSERT_NE(pipe, nullptr);
      std::string output;
      char chunk[512];
      while (size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, got);
      // pclose returns a wait status, not an exit code, hence the macros below.
      const int status = pclose(pipe);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program << " " << option;
      const std::string name = std::filesystem::path(program).filename();
      if (std::string(option) == "--help") {
        // Searching backwards from position 0 can match at the very start alone, so this tests for
        // a prefix.
        EXPECT_EQ(output.rfind("usage: " + name + " ", 0), 0u) << output;
        // Every line fits a terminal of 80 columns.
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
          // Counts characters instead of bytes by skipping UTF-8 continuation bytes, 10xxxxxx: C3
          // BC counts as one.
          const auto characters =
              std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
          EXPECT_LE(characters, 80) << name << ": " << line;
        }
      } else {
        // The whole output is compared, so an extra line or a warning fails the test.
        EXPECT_EQ(output, name + " " + MORVA_VERSION + "\n");
      }
    }
  }
}

TEST_F(EndToEndTest, ATerminalSmallerThan80By25GetsANoticeUntilItGrows) {
  SessionOptions options;
  options.argv = {BuildPath("src/morva"), "COUNTER.ASS"};
  options.directory = directory.string();
  options.environment = {{"MORVA_COM2", "/nonexistent"}};
  // One row short of the 25 needed, while the width is enough.
  options.rows = 24;
  session = std::make_unique<TerminalSession>(options);
  // The size appears in the notice of both languages, so this holds whichever is chosen.
  ASSERT_TRUE(session->WaitForText("80 x 25", 30000)) << session->ScreenText();
  // Rows come first, then columns. The same process must go on to the reset prompt without being
  // restarted.
  session->Resize(25, 80);
  EXPECT_TRUE(PassTheResetPrompt()) << session->ScreenText();
}

// The notice in the language MORVA_LANG chooses.
struct SmallTerminalCase {
  const char* language;
  // The full sentence, including the size the program measured, 80 x 24.
  const char* notice;
};
void PrintTo(const SmallTerminalCase& c, std::ostream* out) {
  *out << c.language;
}

class SmallTerminalLanguageTest : public EndToEndTest,
                                  public ::testing::WithParamInterface<SmallTerminalCase> {};

TEST_P(SmallTerminalLanguageTest, TheNoticeIsInTheLanguage) {
  SessionOptions options;
  options.argv = {BuildPath("src/morva"), "COUNTER.ASS"};
  options.directory = directory.string();
  options.environment = {{"MORVA_COM2", "/nonexistent"}, {"MORVA_LANG", GetParam().language}};
  options.rows = 24;
  session = std::make_unique<TerminalSession>(options);
  EXPECT_TRUE(session->WaitForText(GetParam().notice)) << session->ScreenText();
}

// The language code serves as the test's name as well, so it must be a valid one.
INSTANTIATE_TEST_SUITE_P(
    Languages, SmallTerminalLanguageTest,
    ::testing::Values(
        SmallTerminalCase{"de",
                          "MORVA braucht ein Terminal von mindestens 80 x 25 Zeichen (dieses hat "
                          "80 x 24)"},
        SmallTerminalCase{
            "en", "MORVA needs a terminal of at least 80 x 25 characters (this one is 80 x 24)"}),
    [](const ::testing::TestParamInfo<SmallTerminalCase>& info) {
      return std::string(info.param.language);
    });

}  // namespace
}  // namespace morva::testing
