// The real program under what a terminal or a shell may do to it: bytes that are no
// key, a stop and continue from the shell's job control, and a termination signal
// while the DOS shell has the terminal.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "e2e_fixture.h"

namespace morva::testing {
namespace {

constexpr char kF5[] = "\x1b[15~";

// The one-letter state of a process in /proc ('T' stopped), or '?' when it is gone.
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t name_end = line.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= line.size()) return '?';
  return line[name_end + 2];
}

class SignalsAndInputTest : public EndToEndTest {
 protected:
  // True when the terminal is in line mode with echo, as a shell wants it.
  bool LineMode() {
    termios modes{};
    if (tcgetattr(session->master_fd(), &modes) != 0) return false;
    return (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO);
  }
};

TEST_F(SignalsAndInputTest, ACsiSequenceWithAnIntermediateByteIsIgnored) {
  StartMorva({"COUNTER.ASS"});
  ASSERT_TRUE(PassTheResetPrompt()) << Screen();
  session->Send("\x1b[/H");
  session->Send("\x1b[1 Z");
  session->Send("QZQ");
  EXPECT_TRUE(session->WaitForText("QZQ", kScreenDeadlineMs)) << Screen();
  EXPECT_TRUE(session->Running());
}

TEST_F(SignalsAndInputTest, StopGivesTheTerminalBackAndContinueTakesItAgainAndRedraws) {
  StartMorva({"COUNTER.ASS"});
  ASSERT_TRUE(PassTheResetPrompt()) << Screen();
  session->Send("QZQ");
  ASSERT_TRUE(session->WaitForText("QZQ", kScreenDeadlineMs)) << Screen();

  const size_t before_stop = session->Output().size();
  ASSERT_EQ(kill(session->pid(), SIGTSTP), 0);
  EXPECT_TRUE(
      session->WaitFor([&] { return ProcessState(session->pid()) == 'T'; }, kScreenDeadlineMs));
  EXPECT_TRUE(LineMode());
  // The alternate screen was left for the shell's main screen.
  session->Pump(100);
  EXPECT_NE(session->Output().find("\x1b[?1049l", before_stop), std::string::npos);

  const size_t before_continue = session->Output().size();
  ASSERT_EQ(kill(session->pid(), SIGCONT), 0);
  // Taken again and drawn whole: the typed line is written anew, although it did not change.
  EXPECT_TRUE(session->WaitFor(
      [&] {
        return !LineMode() && session->Output().find("QZQ", before_continue) != std::string::npos;
      },
      kScreenDeadlineMs));
  EXPECT_NE(session->Output().find("\x1b[?1049h", before_continue), std::string::npos);
  // The keyboard works again.
  session->Send("W");
  EXPECT_TRUE(session->WaitForText("QZQW", kScreenDeadlineMs)) << Screen();
}

TEST_F(SignalsAndInputTest, AStopFromOutsideWithoutNoticeIsRepairedOnContinue) {
  StartMorva({"COUNTER.ASS"});
  ASSERT_TRUE(PassTheResetPrompt()) << Screen();
  ASSERT_EQ(kill(session->pid(), SIGSTOP), 0);
  ASSERT_TRUE(
      session->WaitFor([&] { return ProcessState(session->pid()) == 'T'; }, kScreenDeadlineMs));
  // What a shell does to the terminal of a job it saw stop.
  termios modes{};
  ASSERT_EQ(tcgetattr(session->master_fd(), &modes), 0);
  modes.c_lflag |= ICANON | ECHO;
  ASSERT_EQ(tcsetattr(session->master_fd(), TCSANOW, &modes), 0);
  ASSERT_EQ(kill(session->pid(), SIGCONT), 0);
  EXPECT_TRUE(session->WaitFor([&] { return !LineMode(); }, kScreenDeadlineMs));
  session->Send("QZQ");
  EXPECT_TRUE(session->WaitForText("QZQ", kScreenDeadlineMs)) << Screen();
}

TEST_F(SignalsAndInputTest, TerminationWhileTheShellRunsEndsAtOnceAndKeepsTheText) {
  SessionOptions options;
  options.argv = {BuildPath("src/morva"), "COUNTER.ASS"};
  options.directory = directory.string();
  options.environment = {
      {"MORVA_COM2", "/nonexistent"}, {"MORVA_COM1", "/nonexistent"}, {"SHELL", "/bin/sh"}};
  session = std::make_unique<TerminalSession>(options);
  ASSERT_TRUE(PassTheResetPrompt()) << Screen();
  session->Send("QZQ");
  ASSERT_TRUE(session->WaitForText("QZQ", kScreenDeadlineMs)) << Screen();
  session->Send(kF5);
  // The shell is running once the terminal is back in line mode.
  ASSERT_TRUE(session->WaitFor([&] { return LineMode(); }, kScreenDeadlineMs)) << Screen();
  ASSERT_EQ(kill(session->pid(), SIGTERM), 0);
  EXPECT_NE(session->WaitExit(kScreenDeadlineMs), -1) << Screen();
  EXPECT_EQ(ReadFile("COUNTER.ASS.save").substr(0, 3), "QZQ");
}

// A link left by a simulator that was killed, now pointing at the terminal of a shell
// in another window (the pty number was given out again).
TEST_F(SignalsAndInputTest, AStaleLinkToAnotherSessionsTerminalIsNotTaken) {
  int master = -1;
  int slave = -1;
  char name[128];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  termios modes{};
  ASSERT_EQ(tcgetattr(slave, &modes), 0);
  cfsetospeed(&modes, B38400);
  cfsetispeed(&modes, B38400);
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &modes), 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t shell = fork();
  if (shell == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    ssize_t ignored = write(ready[1], "r", 1);
    (void)ignored;
    pause();
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  const std::string link = (directory / "board").string();
  std::filesystem::create_symlink(name, link);

  StartMorva({"COUNTER.ASS"}, link);
  ASSERT_TRUE(PassTheResetPrompt()) << Screen();
  // What the shell's user types meanwhile stays theirs.
  ASSERT_EQ(write(master, "ls\r", 3), 3);
  session->Send("QZQ");
  EXPECT_TRUE(session->WaitForText("QZQ", kScreenDeadlineMs)) << Screen();
  ASSERT_EQ(tcgetattr(slave, &modes), 0);
  EXPECT_EQ(cfgetospeed(&modes), B38400);
  char typed[8] = {};
  fcntl(slave, F_SETFL, O_NONBLOCK);
  EXPECT_GT(read(slave, typed, sizeof typed), 0);
  EXPECT_EQ(typed[0], 'l');

  kill(shell, SIGKILL);
  waitpid(shell, nullptr, 0);
  close(master);
  close(slave);
}

}  // namespace
}  // namespace morva::testing
