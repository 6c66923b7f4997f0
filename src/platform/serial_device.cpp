// The termios serial device. Every failure turns the device into a silent line rather
// than an error: the program above it only ever sees bytes that do not come.
#include "platform/serial_device.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/unique_fd.h"

namespace morva {

namespace {

// The termios speed for a rate, or B0 when the rate is not one termios offers.
speed_t SpeedFor(uint32_t baud) {
  struct Rate {
    uint32_t baud;
    speed_t speed;
  };
  static constexpr Rate kRates[] = {
      {50, B50},       {75, B75},         {110, B110},   {134, B134},     {150, B150},
      {200, B200},     {300, B300},       {600, B600},   {1200, B1200},   {1800, B1800},
      {2400, B2400},   {4800, B4800},     {9600, B9600}, {19200, B19200}, {38400, B38400},
      {57600, B57600}, {115200, B115200},
  };
  for (const Rate& rate : kRates) {
    if (rate.baud == baud) return rate.speed;
  }
  return B0;
}

// How long one Write may wait for room in the kernel's output queue.
constexpr int kWriteRoomTimeoutMs = 1000;

// What a crash handler or exit() needs to give the open device back; only one device
// is open at a time.
int held_fd = -1;
char held_lock_path[PATH_MAX] = {};

void ReleaseAtExit() {
  ReleaseSerialDeviceFromSignal();
}

// The directories where serial programs put their lock files, in the order looked at.
constexpr const char* kLockDirectories[] = {"/var/lock", "/run/lock"};

// The first lock directory this program may write in, or "" when there is none.
std::string LockDirectory() {
  for (const char* directory : kLockDirectories) {
    struct stat status {};
    if (stat(directory, &status) == 0 && S_ISDIR(status.st_mode) &&
        access(directory, W_OK | X_OK) == 0) {
      return directory;
    }
  }
  return "";
}

// LCK..NAME for the device the path leads to: its name below /dev with '/' as '_'
// (LCK..ttyS1, LCK..ttyUSB0, LCK..pts_3), so that every link to it names one lock.
std::string LockFileName(const std::string& path) {
  char resolved[PATH_MAX];
  std::string device = realpath(path.c_str(), resolved) != nullptr ? resolved : path;
  if (device.rfind("/dev/", 0) == 0) device.erase(0, 5);
  for (char& c : device) {
    if (c == '/') c = '_';
  }
  return "LCK.." + device;
}

// The process id written in a lock file (ten characters and a line end), or 0.
pid_t LockOwner(const std::string& lock_path) {
  const UniqueFd fd(open(lock_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return 0;
  char text[32] = {};
  ssize_t got = read(fd.get(), text, sizeof text - 1);
  if (got <= 0) return 0;
  long owner = std::strtol(text, nullptr, 10);
  return owner > 0 && owner <= INT_MAX ? static_cast<pid_t>(owner) : 0;
}

bool ProcessLives(pid_t pid) {
  return kill(pid, 0) == 0 || errno == EPERM;
}

// Whether process `pid` has the character device `device` open. A lock is written only
// after its device was opened, so a living owner without it is a process that merely got
// the id of a program that ended without removing its lock (process ids are reused).
// A process whose descriptors cannot be looked at counts as holding the device.
bool ProcessHoldsDevice(pid_t pid, dev_t device) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* descriptors = opendir(folder.c_str());
  if (descriptors == nullptr) return errno != ENOENT;
  bool holds = false;
  while (dirent* entry = readdir(descriptors)) {
    if (entry->d_name[0] == '.') continue;
    struct stat status {};
    if (fstatat(dirfd(descriptors), entry->d_name, &status, 0) == 0 && S_ISCHR(status.st_mode) &&
        status.st_rdev == device) {
      holds = true;
      break;
    }
  }
  closedir(descriptors);
  return holds;
}

// When a session uses the terminal `fd` as its own (it is some process's controlling
// terminal), says whose; empty otherwise.
SerialOpenProblem SessionUsingTerminal(int fd) {
  SerialOpenProblem problem;
  struct stat device {};
  if (fstat(fd, &device) != 0 || !S_ISCHR(device.st_mode)) return problem;
  for (int own : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat status {};
    if (fstat(own, &status) == 0 && S_ISCHR(status.st_mode) && status.st_rdev == device.st_rdev) {
      problem.reason = SerialOpenProblem::Reason::kOwnTerminal;
      return problem;
    }
  }
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return problem;
  while (dirent* entry = readdir(processes)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    std::ifstream stat_file(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat_file, line)) continue;
    // After the command's name in parentheses: state ppid pgrp session tty_nr.
    size_t name_end = line.rfind(')');
    if (name_end == std::string::npos) continue;
    char state = 0;
    int parent = 0, group = 0, session = 0;
    unsigned terminal = 0;
    if (std::sscanf(line.c_str() + name_end + 1, " %c %d %d %d %u", &state, &parent, &group,
                    &session, &terminal) != 5 ||
        terminal == 0) {
      continue;
    }
    unsigned major_number = (terminal >> 8) & 0xFFF;
    unsigned minor_number = (terminal & 0xFF) | ((terminal >> 12) & 0xFFF00);
    if (major_number == major(device.st_rdev) && minor_number == minor(device.st_rdev)) {
      problem.reason = SerialOpenProblem::Reason::kSessionTerminal;
      problem.session = session;
      problem.process = std::atoi(entry->d_name);
      break;
    }
  }
  closedir(processes);
  return problem;
}

}  // namespace

void ReleaseSerialDeviceFromSignal() {
  int saved_errno = errno;
  if (held_fd >= 0) ioctl(held_fd, TIOCNXCL);
  if (held_lock_path[0] != '\0') unlink(held_lock_path);
  held_fd = -1;
  held_lock_path[0] = '\0';
  errno = saved_errno;
}

std::string SerialDevicePath(int port) {
  const char* setting = std::getenv(port == 0 ? "MORVA_COM1" : "MORVA_COM2");
  if (setting != nullptr && *setting != '\0') return setting;
  return port == 0 ? "/dev/ttyS0" : "/dev/ttyS1";
}

void SerialDevice::RecordOpenProblem(SerialOpenProblem problem) {
  open_problem_ = std::move(problem);
  open_problem_.device = path_;
}

bool SerialDevice::TakeLock(dev_t device, SerialOpenProblem& problem) {
  const std::string directory = LockDirectory();
  if (directory.empty()) return true;  // nowhere to lock: exclusive use must do
  const std::string lock_path = directory + "/" + LockFileName(path_);
  // The lock appears whole or not at all: written under a name of its own, then linked.
  const std::string own = directory + "/LTMP." + std::to_string(getpid());
  UniqueFd own_fd(::open(own.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!own_fd.valid()) return true;
  char text[16];
  int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(getpid()));
  bool written = ::write(own_fd.get(), text, static_cast<size_t>(length)) == length;
  own_fd.Reset();
  bool taken = false;
  bool refused = false;
  for (int attempt = 0; written && attempt < 3 && !taken && !refused; ++attempt) {
    if (::link(own.c_str(), lock_path.c_str()) == 0) {
      taken = true;
      break;
    }
    if (errno != EEXIST) break;
    pid_t owner = LockOwner(lock_path);
    if (owner == getpid()) {
      taken = true;
    } else if (owner != 0 && ProcessLives(owner) && ProcessHoldsDevice(owner, device)) {
      problem.reason = SerialOpenProblem::Reason::kInUse;
      problem.process = static_cast<int>(owner);
      problem.lock_path = lock_path;
      refused = true;
    } else {
      ::unlink(lock_path.c_str());  // left by a program that has ended
    }
  }
  ::unlink(own.c_str());
  if (refused) return false;
  if (taken) {
    lock_path_ = lock_path;
    std::snprintf(held_lock_path, sizeof held_lock_path, "%s", lock_path.c_str());
  }
  return true;
}

void SerialDevice::ReleaseLock() {
  if (lock_path_.empty()) return;
  if (LockOwner(lock_path_) == getpid()) ::unlink(lock_path_.c_str());
  if (lock_path_ == held_lock_path) held_lock_path[0] = '\0';
  lock_path_.clear();
}

void SerialDevice::Open() {
  if (fd_ >= 0) return;
  UniqueFd device(::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!device.valid()) {
    RecordOpenProblem({.reason = errno == ENOTTY ? SerialOpenProblem::Reason::kNotSerialDevice
                                                 : SerialOpenProblem::Reason::kSystemError,
                       .error = errno});
    return;
  }
  const int fd = device.get();
  termios settings{};
  if (!::isatty(fd) || ::tcgetattr(fd, &settings) != 0) {
    RecordOpenProblem({.reason = SerialOpenProblem::Reason::kNotSerialDevice});
    return;
  }
  // Nothing is set on the device before it is known to be free.
  SerialOpenProblem problem = SessionUsingTerminal(fd);
  struct stat opened {};
  if (problem.reason == SerialOpenProblem::Reason::kNone && ::fstat(fd, &opened) != 0)
    problem = {.reason = SerialOpenProblem::Reason::kSystemError, .error = errno};
  if (problem.reason != SerialOpenProblem::Reason::kNone || !TakeLock(opened.st_rdev, problem)) {
    RecordOpenProblem(std::move(problem));
    return;
  }
  ::ioctl(fd, TIOCEXCL);
  static bool at_exit_registered = false;
  if (!at_exit_registered) {
    atexit(ReleaseAtExit);
    at_exit_registered = true;
  }
  held_fd = fd;
  open_problem_ = {};
  fd_ = device.Release();
  ApplyLineParameters();
  if (modem_lines_ != 0) SetModemLines(modem_lines_, true);
}

void SerialDevice::Close() {
  if (fd_ < 0) return;
  // The exclusive mark stays on a pty whose other side is open: taken off before closing.
  ::ioctl(fd_, TIOCNXCL);
  if (held_fd == fd_) held_fd = -1;
  ReleaseLock();
  ::close(fd_);
  fd_ = -1;
}

void SerialDevice::Fail() {
  Close();
}

void SerialDevice::SetLineParameters(uint32_t baud, int data_bits, Parity parity, int stop_bits) {
  if (SpeedFor(baud) == B0) return;
  baud_ = baud;
  data_bits_ = data_bits;
  parity_ = parity;
  stop_bits_ = stop_bits;
  ApplyLineParameters();
}

void SerialDevice::ApplyLineParameters() {
  if (fd_ < 0) return;
  termios settings{};
  if (::tcgetattr(fd_, &settings) != 0) {
    Fail();
    return;
  }
  ::cfmakeraw(&settings);
  settings.c_cflag |= CLOCAL | CREAD;
  settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  switch (data_bits_) {
    case 5:
      settings.c_cflag |= CS5;
      break;
    case 6:
      settings.c_cflag |= CS6;
      break;
    case 7:
      settings.c_cflag |= CS7;
      break;
    default:
      settings.c_cflag |= CS8;
      break;
  }
  if (stop_bits_ == 2) settings.c_cflag |= CSTOPB;
  if (parity_ != Parity::kNone) {
    settings.c_cflag |= PARENB;
    if (parity_ == Parity::kOdd) settings.c_cflag |= PARODD;
  }
  settings.c_iflag &= ~(IXON | IXOFF | IXANY);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  ::cfsetispeed(&settings, SpeedFor(baud_));
  ::cfsetospeed(&settings, SpeedFor(baud_));
  // TCSADRAIN: a byte still going out (the reset request at 110 baud) leaves at the
  // speed it was sent with.
  if (::tcsetattr(fd_, TCSADRAIN, &settings) != 0 && errno == EIO) Fail();
}

void SerialDevice::Write(uint8_t byte) {
  if (fd_ < 0) return;
  for (;;) {
    ssize_t written = ::write(fd_, &byte, 1);
    if (written == 1) return;
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      pollfd wait{fd_, POLLOUT, 0};
      if (::poll(&wait, 1, kWriteRoomTimeoutMs) > 0 && !(wait.revents & (POLLERR | POLLHUP))) {
        continue;
      }
      return;  // the line does not drain: the byte is lost, as on a dead line
    }
    Fail();
    return;
  }
}

size_t SerialDevice::Read(std::span<uint8_t> destination) {
  if (fd_ < 0 || destination.empty()) return 0;
  for (;;) {
    ssize_t got = ::read(fd_, destination.data(), destination.size());
    if (got > 0) return static_cast<size_t>(got);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0 || errno == EAGAIN) return 0;
    Fail();  // EIO: the device has gone
    return 0;
  }
}

void SerialDevice::DropInput() {
  if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);
}

void SerialDevice::SetModemLines(uint8_t bits, bool on) {
  if (on) {
    modem_lines_ |= bits;
  } else {
    modem_lines_ &= static_cast<uint8_t>(~bits);
  }
  if (fd_ < 0) return;
  int lines = 0;
  if (bits & kModemDtr) lines |= TIOCM_DTR;
  if (bits & kModemRts) lines |= TIOCM_RTS;
  // A pseudo-terminal has no modem lines; the request is then simply refused.
  ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &lines);
}

uint8_t SerialDevice::ModemLines() {
  if (fd_ >= 0) {
    int lines = 0;
    if (::ioctl(fd_, TIOCMGET, &lines) == 0) {
      modem_lines_ = static_cast<uint8_t>(((lines & TIOCM_DTR) ? kModemDtr : 0) |
                                          ((lines & TIOCM_RTS) ? kModemRts : 0));
    }
  }
  return modem_lines_;
}

void SerialDevice::WaitReadable(int timeout_ms) {
  if (fd_ < 0 || timeout_ms <= 0) return;
  pollfd wait{fd_, POLLIN, 0};
  if (::poll(&wait, 1, timeout_ms) > 0 && (wait.revents & (POLLERR | POLLNVAL))) Fail();
}

}  // namespace morva
