// The serial device is the program's alone: a terminal some session uses is refused
// untouched, a device another program has locked is refused, and the lock file and the
// exclusive mark go away when the device is given back, also from a crash handler.
#include "platform/serial_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace morva {
namespace {

// A pseudo-terminal pair; the slave side is what the program opens as its line.
struct Pty {
  Pty() {
    char buffer[128];
    if (openpty(&master, &slave, buffer, nullptr, nullptr) == 0) name = buffer;
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  // The lock file serial programs look for: LCK.. and the name below /dev, '/' as '_'.
  std::string LockPath() const {
    std::string device = name.substr(5);
    for (char& c : device) {
      if (c == '/') c = '_';
    }
    return "/var/lock/LCK.." + device;
  }
  int master{-1};
  int slave{-1};
  std::string name;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exclusive(int fd) {
  int exclusive = 0;
  return ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

// A pid that no process has now: a child that has ended and was waited for.
pid_t EndedProcess() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

void WriteLock(const std::string& path, pid_t owner) {
  char text[16];
  std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(owner));
  std::ofstream(path) << text;
}

// The problem as a line for a failing test's output.
std::string Describe(const SerialOpenProblem& problem) {
  return problem.device + ": reason " + std::to_string(static_cast<int>(problem.reason)) +
         ", error " + std::to_string(problem.error) + ", session " +
         std::to_string(problem.session) + ", process " + std::to_string(problem.process) +
         ", lock " + problem.lock_path;
}

class SerialDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(pty.name.empty());
    std::filesystem::remove(pty.LockPath());
  }
  void TearDown() override { std::filesystem::remove(pty.LockPath()); }
  Pty pty;
};

TEST_F(SerialDeviceTest, AFreeDeviceIsLockedAndExclusiveUntilGivenBack) {
  SerialDevice device(pty.name);
  device.Open();
  ASSERT_TRUE(device.IsOpen()) << Describe(device.OpenProblem());
  EXPECT_EQ(ReadFile(pty.LockPath()), std::string(10 - std::to_string(getpid()).size(), ' ') +
                                          std::to_string(getpid()) + "\n");
  EXPECT_TRUE(Exclusive(pty.slave));
  device.Close();
  EXPECT_FALSE(std::filesystem::exists(pty.LockPath()));
  // The pty's other side stays open, so the mark would outlive the device: it is gone.
  EXPECT_FALSE(Exclusive(pty.slave));
  device.Open();
  EXPECT_TRUE(device.IsOpen()) << Describe(device.OpenProblem());
}

TEST_F(SerialDeviceTest, ALinkToTheDeviceTakesTheDevicesOwnLock) {
  char pattern[] = "/tmp/morva_serial_XXXXXX";
  const std::string directory = mkdtemp(pattern);
  const std::string link = directory + "/board";
  std::filesystem::create_symlink(pty.name, link);
  {
    SerialDevice device(link);
    device.Open();
    ASSERT_TRUE(device.IsOpen()) << Describe(device.OpenProblem());
    EXPECT_TRUE(std::filesystem::exists(pty.LockPath()));
  }
  EXPECT_FALSE(std::filesystem::exists(pty.LockPath()));
  std::filesystem::remove_all(directory);
}

// Another program that has the device open: a child that opens it and waits.
struct DeviceHolder {
  explicit DeviceHolder(const std::string& device) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid = fork();
    if (pid == 0) {
      int fd = open(device.c_str(), O_RDWR | O_NOCTTY);
      char byte = fd >= 0 ? 1 : 0;
      (void)!write(ready[1], &byte, 1);
      for (;;) pause();
    }
    char byte = 0;
    close(ready[1]);
    if (read(ready[0], &byte, 1) != 1 || byte != 1) pid = -1;
    close(ready[0]);
  }
  ~DeviceHolder() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  pid_t pid{-1};
};

TEST_F(SerialDeviceTest, ADeviceLockedByALiveProgramIsRefused) {
  DeviceHolder holder(pty.name);
  ASSERT_GT(holder.pid, 0);
  WriteLock(pty.LockPath(), holder.pid);
  SerialDevice device(pty.name);
  device.Open();
  EXPECT_FALSE(device.IsOpen());
  const SerialOpenProblem problem = device.OpenProblem();
  EXPECT_EQ(problem.reason, SerialOpenProblem::Reason::kInUse) << Describe(problem);
  EXPECT_EQ(problem.process, holder.pid);
  EXPECT_EQ(problem.lock_path, pty.LockPath());
  EXPECT_EQ(problem.device, pty.name);
  EXPECT_FALSE(Exclusive(pty.slave));
  // The other program's lock stays.
  EXPECT_EQ(std::stoi(ReadFile(pty.LockPath())), holder.pid);
}

// Process ids are reused: a lock naming a living process that does not have the device
// open was left by a program that ended, and is taken over.
TEST_F(SerialDeviceTest, ALockNamingAProcessWithoutTheDeviceIsTakenOver) {
  WriteLock(pty.LockPath(), 1);  // init lives, but has no pseudo-terminal of the test open
  SerialDevice device(pty.name);
  device.Open();
  ASSERT_TRUE(device.IsOpen()) << Describe(device.OpenProblem());
  EXPECT_EQ(std::stoi(ReadFile(pty.LockPath())), getpid());
}

TEST_F(SerialDeviceTest, ALockLeftByAnEndedProgramIsTakenOver) {
  WriteLock(pty.LockPath(), EndedProcess());
  SerialDevice device(pty.name);
  device.Open();
  ASSERT_TRUE(device.IsOpen()) << Describe(device.OpenProblem());
  EXPECT_EQ(std::stoi(ReadFile(pty.LockPath())), getpid());
}

TEST_F(SerialDeviceTest, ACrashHandlerGivesTheDeviceBack) {
  SerialDevice device(pty.name);
  device.Open();
  ASSERT_TRUE(device.IsOpen());
  ReleaseSerialDeviceFromSignal();
  EXPECT_FALSE(std::filesystem::exists(pty.LockPath()));
  EXPECT_FALSE(Exclusive(pty.slave));
}

// A terminal that a session uses: the slave is the controlling terminal of a child in
// a session of its own, as a shell's terminal in another window is.
TEST_F(SerialDeviceTest, ATerminalThatASessionUsesIsRefusedUntouched) {
  termios modes{};
  ASSERT_EQ(tcgetattr(pty.slave, &modes), 0);
  cfsetospeed(&modes, B38400);
  cfsetispeed(&modes, B38400);
  ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &modes), 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t shell = fork();
  if (shell == 0) {
    setsid();
    ioctl(pty.slave, TIOCSCTTY, 0);
    close(ready[0]);
    ssize_t ignored = write(ready[1], "r", 1);
    (void)ignored;
    pause();
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  // What the user types there.
  ASSERT_EQ(write(pty.master, "ls\r", 3), 3);

  SerialDevice device(pty.name);
  device.SetLineParameters(1200, 8, Parity::kNone, 1);
  device.Open();
  EXPECT_FALSE(device.IsOpen());
  const SerialOpenProblem problem = device.OpenProblem();
  EXPECT_EQ(problem.reason, SerialOpenProblem::Reason::kSessionTerminal) << Describe(problem);
  EXPECT_EQ(problem.session, shell) << Describe(problem);
  EXPECT_FALSE(std::filesystem::exists(pty.LockPath()));

  ASSERT_EQ(tcgetattr(pty.slave, &modes), 0);
  EXPECT_EQ(cfgetospeed(&modes), B38400);
  EXPECT_FALSE(Exclusive(pty.slave));
  char typed[8] = {};
  fcntl(pty.slave, F_SETFL, O_NONBLOCK);
  EXPECT_GT(read(pty.slave, typed, sizeof typed), 0);
  EXPECT_EQ(typed[0], 'l');

  kill(shell, SIGKILL);
  waitpid(shell, nullptr, 0);
}

// A device that cannot be had keeps its path and why; one that opens has no problem.
TEST_F(SerialDeviceTest, AFailedOpeningKeepsTheDeviceAndTheReason) {
  struct Case {
    const char* path;
    SerialOpenProblem::Reason reason;
    int error;
  };
  const Case cases[] = {
      {"/nonexistent/morva-line", SerialOpenProblem::Reason::kSystemError, ENOENT},
      {"/dev/null", SerialOpenProblem::Reason::kNotSerialDevice, 0},
  };
  for (const Case& c : cases) {
    SerialDevice device(c.path);
    device.Open();
    EXPECT_FALSE(device.IsOpen()) << c.path;
    const SerialOpenProblem problem = device.OpenProblem();
    EXPECT_EQ(problem.reason, c.reason) << Describe(problem);
    EXPECT_EQ(problem.error, c.error) << Describe(problem);
    EXPECT_EQ(problem.device, c.path);
  }
  SerialDevice device(pty.name);
  device.Open();
  ASSERT_TRUE(device.IsOpen()) << Describe(device.OpenProblem());
  EXPECT_EQ(device.OpenProblem().reason, SerialOpenProblem::Reason::kNone);
}

}  // namespace
}  // namespace morva
