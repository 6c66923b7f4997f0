// The console on a pseudo-terminal: it takes the terminal over and gives it back,
// presents the video memory, decodes keys, turns Ctrl-C and SIGINT into the break,
// shows the notice on a small terminal and ends through Terminate.
#include "platform/terminal_console.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "emulated_terminal.h"
#include "platform/system_clock.h"

namespace morva {
namespace {

// Drives a TerminalConsole on the slave side of a pseudo-terminal while the test plays user and
// screen on the master side. Type sends keystrokes and NextKey collects the decoded key. What the
// console writes comes back through ReadUntil, which keeps the raw bytes in output_ and feeds the
// same bytes to terminal_, so checks on either see only what a ReadUntil call has already drained.
// Tests that expect the process to end run the console in a death test's child.
struct TerminationRequested {
  int signal_number;
};

class TerminalConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    // Taken before a console touches the terminal; the tests that check restoring compare against
    // it.
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }

  // Reads what the console wrote until `text` appears or two seconds pass.
  bool ReadUntil(std::string_view text) {
    // A quiet terminal costs 200 polls of 10 ms; a round that gets data ends sooner. The search
    // covers all of output_, so text that arrived earlier succeeds without another read.
    for (int i = 0; i < 200; ++i) {
      if (output_.find(text) != std::string::npos) return true;
      pollfd in{master_, POLLIN, 0};
      if (poll(&in, 1, 10) > 0) {
        char buffer[8192];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
          output_.append(buffer, static_cast<size_t>(n));
          terminal_.Write(std::string_view(buffer, static_cast<size_t>(n)));
        }
      }
    }
    return output_.find(text) != std::string::npos;
  }
  void Type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Waits (without spinning) until the console has a key.
  KeyEvent NextKey(TerminalConsole& console) {
    // Fixed once, so wake-ups that bring no complete key do not extend the two seconds.
    int64_t deadline = clock_.NowMilliseconds() + 2000;
    while (!console.KeyWaiting() && clock_.NowMilliseconds() < deadline) {
      console.WaitUntil(deadline);
    }
    return console.ReadKey();
  }

  SystemClock clock_;
  int master_{-1};
  int slave_{-1};
  termios before_{};
  std::string output_;
  testing::EmulatedTerminal terminal_;
};

TEST_F(TerminalConsoleTest, TakesTheTerminalOverAndGivesItBackUnchanged) {
  {
    TerminalConsole console(clock_, slave_, slave_);
    ASSERT_TRUE(console.IsTerminal());
    termios raw{};
    tcgetattr(slave_, &raw);
    // With ISIG off Ctrl-C arrives as byte 3 instead of raising a signal, and with IXON off Ctrl-S
    // and Ctrl-Q reach the program.
    EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(raw.c_iflag & IXON);
    // The next three sequences are looked up without reading on, so they must arrive no later than
    // the read that brings this one.
    EXPECT_TRUE(ReadUntil("\x1b[?1049h"));
    EXPECT_NE(output_.find("\x1b[>1u"), std::string::npos);
    EXPECT_NE(output_.find("\x1b[>4;2m"), std::string::npos);
    EXPECT_NE(output_.find("\x1b[?7l"), std::string::npos);
  }
  EXPECT_TRUE(ReadUntil("\x1b[?1049l"));
  EXPECT_NE(output_.find("\x1b[<u"), std::string::npos);
  termios after{};
  tcgetattr(slave_, &after);
  EXPECT_EQ(memcmp(&before_, &after, sizeof after), 0);
}

TEST_F(TerminalConsoleTest, PresentsTheVideoMemory) {
  TerminalConsole console(clock_, slave_, slave_);
  console.Video().At(1, 1) = MakeCell(0xC9, 0x3F);  // ╔
  // The bottom right corner, where a terminal with automatic wrapping could scroll the picture.
  console.Video().At(80, 25) = MakeCell('Z', 0x4F);
  console.Video().cursor_column = 10;
  console.Video().cursor_row = 3;
  console.Present();
  ASSERT_TRUE(ReadUntil("Z"));
  EXPECT_EQ(terminal_.CharacterAt(1, 1), U'╔');
  EXPECT_EQ(terminal_.PcCellAt(1, 1), MakeCell(0xC9, 0x3F));
  EXPECT_EQ(terminal_.PcCellAt(80, 25), MakeCell('Z', 0x4F));
  // The cursor's place counts only once it is shown again, after the cells have been drawn.
  ReadUntil("\x1b[?25h");
  EXPECT_EQ(terminal_.Cursor(), std::make_pair(10, 3));
}

TEST_F(TerminalConsoleTest, DecodesKeysAndTurnsCtrlCIntoTheBreak) {
  TerminalConsole console(clock_, slave_, slave_);
  // In xterm's coding R is F3 and the parameter 2 is one plus the Shift bit.
  Type("\x1b[1;2R");
  KeyEvent key = NextKey(console);
  EXPECT_EQ(key.code, 342);
  EXPECT_EQ(console.ShiftState(), kShiftLeft);
  Type("a\x03");
  // The break goes ahead of the key typed before it, like the PC's push-back.
  EXPECT_EQ(NextKey(console).code, 19);
  EXPECT_EQ(NextKey(console).code, 'a');
  // ESC also begins the function key sequences, so the console has to settle for the plain key
  // when nothing follows.
  Type("\x1b");
  key = NextKey(console);
  EXPECT_EQ(key.code, 27);
  EXPECT_EQ(key.shift, 0);
}

TEST_F(TerminalConsoleTest, SigintPushesBackTheBreakOnce) {
  TerminalConsole console(clock_, slave_, slave_);
  // Both signals are delivered before the console looks, and together they must give one break.
  raise(SIGINT);
  raise(SIGINT);
  EXPECT_EQ(NextKey(console).code, 19);
  EXPECT_FALSE(console.KeyWaiting());
}

TEST_F(TerminalConsoleTest, WaitUntilReturnsAtTheDeadlineOrWhenADescriptorIsReadable) {
  TerminalConsole console(clock_, slave_, slave_);
  int64_t start = clock_.NowMilliseconds();
  console.WaitUntil(start + 60);
  EXPECT_GE(clock_.NowMilliseconds(), start + 60);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  start = clock_.NowMilliseconds();
  int watched[] = {fds[0]};
  console.WaitUntil(start + 5000, watched);
  // A wait that ran to its deadline would take 5000 ms, so less than 4000 shows that the readable
  // pipe ended it.
  EXPECT_LT(clock_.NowMilliseconds(), start + 4000);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(TerminalConsoleTest, SmallTerminalShowsTheNoticeUntilLargeEnough) {
  TerminalConsole console(clock_, slave_, slave_);
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  ioctl(master_, TIOCSWINSZ, &size);
  // The pseudo-terminal is not this process's controlling terminal, so changing its size sends no
  // SIGWINCH here.
  raise(SIGWINCH);
  console.Video().At(1, 1) = MakeCell('Q', 0x1F);
  console.Present();
  ASSERT_TRUE(ReadUntil("80 x 24"));
  EXPECT_EQ(output_.find('Q'), std::string::npos);
  size.ws_row = 25;
  ioctl(master_, TIOCSWINSZ, &size);
  raise(SIGWINCH);
  console.Present();
  // The cell was not written again: it comes from the video memory kept while the notice was up.
  EXPECT_TRUE(ReadUntil("Q"));
}

TEST_F(TerminalConsoleTest, SigtermCallsTheTerminationHandlerInNormalContext) {
  TerminalConsole console(clock_, slave_, slave_);
  console.SetTerminationHandler(
      [](int signal_number) { throw TerminationRequested{signal_number}; });
  // Outside the try block on purpose: an exception thrown during the raise itself would not be
  // caught, so the handler has to run from KeyWaiting.
  raise(SIGTERM);
  try {
    console.KeyWaiting();
    FAIL() << "no termination";
  } catch (const TerminationRequested& request) {
    EXPECT_EQ(request.signal_number, SIGTERM);
  }
}

TEST_F(TerminalConsoleTest, TerminateLeavesTheMessageOnAGreyScreenWithStatusOne) {
  EXPECT_EXIT(
      {
        TerminalConsole console(clock_, slave_, slave_);
        console.Terminate("editor ausstieg", ExitStatus::kFailure);
      },
      ::testing::ExitedWithCode(1), "");
  ASSERT_TRUE(ReadUntil("editor ausstieg"));
  // The alternate screen must be left first; a message written before that would vanish with it.
  size_t leave = output_.rfind("\x1b[?1049l");
  size_t message = output_.rfind("\x1b[0;37;40m\x1b[H\x1b[2Jeditor ausstieg\x1b[0m");
  ASSERT_NE(leave, std::string::npos);
  ASSERT_NE(message, std::string::npos);
  EXPECT_LT(leave, message);
  ReadUntil("\r\n");
  EXPECT_NE(output_.find("\r\n", message), std::string::npos);
  // The modes belong to the terminal, not the process, so the parent sees what the ended child
  // restored.
  termios after{};
  tcgetattr(slave_, &after);
  EXPECT_EQ(memcmp(&before_, &after, sizeof after), 0);
}

TEST_F(TerminalConsoleTest, TheUsersOwnExitEndsWithStatusZero) {
  EXPECT_EXIT(
      {
        TerminalConsole console(clock_, slave_, slave_);
        console.Terminate("editor ausstieg", ExitStatus::kNormal);
      },
      ::testing::ExitedWithCode(0), "");
  ASSERT_TRUE(ReadUntil("editor ausstieg"));
}

TEST_F(TerminalConsoleTest, SigtermWithoutAHandlerEndsThroughTerminate) {
  EXPECT_EXIT(
      {
        TerminalConsole console(clock_, slave_, slave_);
        raise(SIGTERM);
        console.KeyWaiting();
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_TRUE(ReadUntil("SIGTERM"));
  EXPECT_NE(output_.find("\x1b[?1049l"), std::string::npos);
}

// The hook takes no arguments, so the descriptor reaches it through this global.
int crash_marker_fd = -1;
void WriteCrashMarker() {
  // Plain write is async-signal-safe, unlike stdio, and so fits a hook called during a crash.
  ssize_t ignored = write(crash_marker_fd, "HOOK", 4);
  (void)ignored;
}

TEST_F(TerminalConsoleTest, CrashRestoresTheTerminalCallsTheHookAndDiesOfTheSignal) {
  crash_marker_fd = slave_;
  EXPECT_EXIT(
      {
        TerminalConsole console(clock_, slave_, slave_);
        SetCrashHook(WriteCrashMarker);
        raise(SIGSEGV);
      },
      ::testing::KilledBySignal(SIGSEGV), "");
  ASSERT_TRUE(ReadUntil("HOOK"));
  size_t leave = output_.find("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  // The hook's text has to land on the normal screen, where it stays readable after the exit.
  EXPECT_LT(leave, output_.find("HOOK"));
  termios after{};
  tcgetattr(slave_, &after);
  EXPECT_EQ(memcmp(&before_, &after, sizeof after), 0);
}

TEST_F(TerminalConsoleTest, SuspendGivesTheTerminalBackAndResumeRedrawsEverything) {
  TerminalConsole console(clock_, slave_, slave_);
  console.Video().At(5, 5) = MakeCell('M', 0x1F);
  console.Present();
  ASSERT_TRUE(ReadUntil("M"));
  console.Suspend();
  ASSERT_TRUE(ReadUntil("\x1b[?1049l"));
  termios during{};
  tcgetattr(slave_, &during);
  EXPECT_EQ(memcmp(&before_, &during, sizeof during), 0);
  raise(SIGINT);  // a Ctrl-C meant for the child program
  // Cleared so that the sequences found below can only come from Resume.
  output_.clear();
  console.Resume();
  ASSERT_TRUE(ReadUntil("M"));
  EXPECT_NE(output_.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(output_.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(terminal_.PcCellAt(5, 5), MakeCell('M', 0x1F));
  // The SIGINT raised while suspended must not turn into a break key afterwards.
  EXPECT_FALSE(console.KeyWaiting());
}

}  // namespace
}  // namespace morva
