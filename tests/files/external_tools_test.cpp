// The DOS shell, the RAM reader and the external assembler with a recording runner:
// what is started with which arguments, what happens around it, and the notice when a
// program cannot be started.
#include "files/external_tools.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "files_fixture.h"

namespace morva {
namespace {

// Runs the shell, the RAM reader and the external assembler against callbacks that start nothing
// and write a line into events instead. The runner and the serial hand-over share that one list,
// so a comparison checks their order along with the arguments. An entry ends in "suspended" when
// the console had been suspended more often than resumed at that moment. Keys queued beforehand
// stand for the user, and a count of zero afterwards shows that the wait took them. The last test
// uses the platform's own runner and starts a real program.
class ToolsTest : public ::testing::Test, public testing::FilesFixture {
 protected:
  ToolsTest() {
    runner.run_shell = [this](const std::string& shell) {
      events.push_back("shell " + shell + (console.suspends > console.resumes ? " suspended" : ""));
      // Copied here, because the caller puts the old screen back before the test can look at it.
      screen_while_running = frame.video();
      return ProgramOutcome{true, ""};
    };
    runner.run_program = [this](const std::string& program, const std::vector<std::string>& argv,
                                bool search_path) {
      std::string event = "run " + program + (search_path ? " path" : " no-path");
      for (const std::string& argument : argv) event += " [" + argument + "]";
      if (console.suspends > console.resumes) event += " suspended";
      events.push_back(event);
      // Read at the time of the call, so a test can set start_fails after the constructor; the
      // attempt is in events either way.
      return start_fails ? ProgramOutcome{false, "No such file or directory"}
                         : ProgramOutcome{true, ""};
    };
    serial.drain = [this] { events.push_back("drain"); };
    serial.release = [this] { events.push_back("release"); };
    serial.take_back = [this] { events.push_back("take back"); };
    // Settings from the environment, or left by an earlier test of the process, would change the
    // program names expected below.
    unsetenv(kRamReaderSetting);
    unsetenv(kAssemblerSetting);
  }

  ProgramRunner runner;
  SerialHandover serial;
  std::vector<std::string> events;
  bool start_fails{false};
  VideoMemory screen_while_running;
};

TEST_F(ToolsTest, ShellRunsWithTheNoticeAndTheScreenComesBackExactly) {
  setenv("SHELL", "/bin/testshell", 1);
  FillScreen();
  frame.video().cursor_column = 33;
  const VideoMemory before = frame.video();
  EXPECT_EQ(DosShell(frame, runner), 1);
  EXPECT_EQ(events, std::vector<std::string>{"shell /bin/testshell suspended"});
  EXPECT_EQ(console.resumes, 1);
  EXPECT_EQ(frame.video().cells, before.cells);
  EXPECT_EQ(frame.video().cursor_column, 33);
  EXPECT_EQ(frame.text_attribute, 0x1F);
  // While the shell ran, MORVA's screen showed the notice on grey-on-black.
  EXPECT_EQ(CellCharacter(screen_while_running.At(5, 2)), 'T');
  EXPECT_EQ(CellAttribute(screen_while_running.At(5, 2)), 0x1F);
  EXPECT_EQ(CellAttribute(screen_while_running.At(1, 1)), 0x07);
  EXPECT_EQ(CellCharacter(screen_while_running.At(1, 1)), ' ');
}

TEST_F(ToolsTest, ShellFallsBackToBinSh) {
  unsetenv("SHELL");
  EXPECT_EQ(UserShell(), "/bin/sh");
  setenv("SHELL", "", 1);
  EXPECT_EQ(UserShell(), "/bin/sh");
}

TEST_F(ToolsTest, RamReaderRunsWithThePortReleased) {
  RunRamReader(frame, runner, serial);
  EXPECT_EQ(events,
            (std::vector<std::string>{"drain", "release", "run lx.exe path [lx.exe] suspended",
                                      "drain", "take back"}));
}

TEST_F(ToolsTest, RamReaderSettingNamesTheProgram) {
  setenv(kRamReaderSetting, "/opt/tools/ramread", 1);
  RunRamReader(frame, runner, serial);
  // Index 2 follows drain and release. The program is started by its full path, while its first
  // argument is the last part, ramread.
  EXPECT_EQ(events[2], "run /opt/tools/ramread path [ramread] suspended");
}

TEST_F(ToolsTest, RamReaderThatCannotStartGivesTheNoticeAndTheKeyWait) {
  start_fails = true;
  console.AddKey('x');
  RunRamReader(frame, runner, serial);
  EXPECT_EQ(events.back(), "take back");  // the port is taken back all the same
  EXPECT_EQ(Row(1, 25, 46), " lx.exe cannot be started: No such file or dir");
  EXPECT_EQ(console.PendingKeys(), 0u);
}

TEST_F(ToolsTest, ExternalAssemblerGetsTheFileNameAndAKeyWait) {
  frame.current_file_name = "PROG.TXT";
  console.AddKey('x');
  RunExternalAssembler(frame, runner);
  // The first argument is cut at the backslash too: c:\exe\asy.exe gives asy.exe.
  EXPECT_EQ(events, std::vector<std::string>{
                        "run c:\\exe\\asy.exe no-path [asy.exe] [PROG.TXT] [-a] suspended"});
  EXPECT_EQ(console.PendingKeys(), 0u);  // the key was waited for and dropped
  EXPECT_EQ(console.resumes, 1);
}

TEST_F(ToolsTest, ExternalAssemblerThatCannotStartGivesTheNoticeBeforeTheKeyWait) {
  start_fails = true;
  setenv(kAssemblerSetting, "/nowhere/asy", 1);
  // No key is queued, so the fake console throws at the wait instead of blocking, and the notice
  // can be checked as it stands at that moment.
  console.SetIdleWaitLimit(1);
  EXPECT_THROW(RunExternalAssembler(frame, runner), std::runtime_error);  // waits for a key
  EXPECT_EQ(Row(1, 25, 27), " /nowhere/asy cannot be sta");
  EXPECT_EQ(Attribute(1, 25), 0x4F);
}

TEST_F(ToolsTest, ExternalAssemblerWaitsOnTheTerminalWhenThePlatformCan) {
  int waits_in_normal_mode = 0;
  // With this callback set the wait does not go to the console's queue, which is empty here and
  // would end in an exception.
  runner.wait_key_in_normal_mode = [&] {
    EXPECT_GT(console.suspends, console.resumes);
    ++waits_in_normal_mode;
  };
  RunExternalAssembler(frame, runner);
  EXPECT_EQ(waits_in_normal_mode, 1);
  EXPECT_EQ(console.resumes, 1);
}

TEST_F(ToolsTest, PlatformRunnerReportsAProgramThatCannotStart) {
  ProgramRunner platform = PlatformProgramRunner();
  ProgramOutcome outcome =
      platform.run_program("/nonexistent/asy.exe", {"asy.exe", "X.ASS", "-a"}, false);
  EXPECT_FALSE(outcome.started);
  EXPECT_FALSE(outcome.error.empty());
  // Without a slash in the name the program has to be found on the search path, which the last
  // argument allows.
  outcome = platform.run_program("true", {"true"}, true);
  EXPECT_TRUE(outcome.started);
}

}  // namespace
}  // namespace morva
