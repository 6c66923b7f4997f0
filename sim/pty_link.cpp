// Pseudo-terminal set-up and the host's line speed.
#include "pty_link.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace morva::sim {
namespace {

// The link and its target, for a crash handler.
char g_link_path[4096] = {};
char g_link_target[4096] = {};

}  // namespace

void RemoveLinkFromSignal() {
  if (g_link_path[0] == '\0') return;
  char target[sizeof g_link_target] = {};
  const ssize_t length = readlink(g_link_path, target, sizeof target - 1);
  if (length > 0 && std::strcmp(target, g_link_target) == 0) unlink(g_link_path);
  g_link_path[0] = '\0';
}

// Returns the baud rate of a termios speed constant, 0 when unknown.
unsigned BaudOfSpeed(unsigned speed) {
  struct Pair {
    speed_t code;
    unsigned baud;
  };
  static constexpr Pair kSpeeds[] = {
      {B50, 50},       {B75, 75},         {B110, 110},       {B134, 134},     {B150, 150},
      {B200, 200},     {B300, 300},       {B600, 600},       {B1200, 1200},   {B1800, 1800},
      {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200}, {B38400, 38400},
      {B57600, 57600}, {B115200, 115200}, {B230400, 230400},
  };
  for (const Pair& pair : kSpeeds) {
    if (pair.code == speed) return pair.baud;
  }
  return 0;
}

// Removes the link and closes both ends.
PtyLink::~PtyLink() {
  RemoveLink();
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

// Creates the pty pair and sets the slave raw at 9600 baud; false with a message.
bool PtyLink::Open(std::string& error) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  const char* name = ptsname(master_);
  if (name == nullptr) {
    error = "cannot name the pseudo-terminal";
    return false;
  }
  slave_path_ = name;
  slave_ = open(name, O_RDWR | O_NOCTTY);
  if (slave_ < 0) {
    error = std::string("cannot open ") + name + ": " + std::strerror(errno);
    return false;
  }
  termios modes{};
  tcgetattr(slave_, &modes);
  cfmakeraw(&modes);
  cfsetispeed(&modes, B9600);
  cfsetospeed(&modes, B9600);
  tcsetattr(slave_, TCSANOW, &modes);
  return true;
}

// Makes `path` a symlink to the slave, replacing only an old symlink; false with a message.
bool PtyLink::CreateLink(const std::string& path, std::string& error) {
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0) {
    if (!S_ISLNK(info.st_mode)) {
      error = path + " exists and is not a symlink";
      return false;
    }
    unlink(path.c_str());
  }
  if (symlink(slave_path_.c_str(), path.c_str()) != 0) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  link_path_ = path;
  std::snprintf(g_link_path, sizeof g_link_path, "%s", path.c_str());
  std::snprintf(g_link_target, sizeof g_link_target, "%s", slave_path_.c_str());
  return true;
}

// Removes the symlink if it still points at this pty.
void PtyLink::RemoveLink() {
  if (link_path_.empty()) return;
  char target[256] = {};
  // Only remove the link if it still points at this simulator's pty.
  const ssize_t length = readlink(link_path_.c_str(), target, sizeof target - 1);
  if (length > 0 && slave_path_ == std::string(target, static_cast<size_t>(length))) {
    unlink(link_path_.c_str());
  }
  if (link_path_ == g_link_path) g_link_path[0] = '\0';
  link_path_.clear();
}

// Reads the speeds the host set, through the master's view of the shared termios.
void PtyLink::ReadHostSpeeds(unsigned& transmit_baud, unsigned& receive_baud) const {
  termios modes{};
  transmit_baud = receive_baud = 9600;
  if (tcgetattr(master_, &modes) != 0) return;
  const unsigned output = BaudOfSpeed(cfgetospeed(&modes));
  const unsigned input = BaudOfSpeed(cfgetispeed(&modes));
  if (output != 0) transmit_baud = output;
  // An input speed of 0 means "the same as the output speed".
  receive_baud = input != 0 ? input : transmit_baud;
}

// Returns how many bytes the host sent that were read into `buffer` (0 when none).
size_t PtyLink::ReadHost(uint8_t* buffer, size_t size) {
  const ssize_t count = read(master_, buffer, size);
  return count > 0 ? static_cast<size_t>(count) : 0;
}

// Passes a byte to the host; false when its input queue is full.
bool PtyLink::WriteHost(uint8_t value) {
  return write(master_, &value, 1) == 1;
}

}  // namespace morva::sim
