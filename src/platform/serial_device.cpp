// The termios serial device. Every failure turns the device into a silent line rather
// than an error: the program above it only ever sees bytes that do not come.
#include "platform/serial_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

}  // namespace

std::string SerialDevicePath(int port) {
  const char* setting = std::getenv(port == 0 ? "MORVA_COM1" : "MORVA_COM2");
  if (setting != nullptr && *setting != '\0') return setting;
  return port == 0 ? "/dev/ttyS0" : "/dev/ttyS1";
}

void SerialDevice::RecordOpenFailure(int error) {
  open_failure_ = path_ + ": ";
  if (error == ENOTTY) {
    open_failure_ += "not a serial device";
    return;
  }
  open_failure_ += std::strerror(error);
  // The usual reason on Linux: serial devices belong to the group dialout.
  if (error == EACCES || error == EPERM)
    open_failure_ += " \xC4 is your user in the dialout group?";
}

void SerialDevice::Open() {
  if (fd_ >= 0) return;
  int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    RecordOpenFailure(errno);
    return;
  }
  termios settings{};
  if (!::isatty(fd) || ::tcgetattr(fd, &settings) != 0) {
    RecordOpenFailure(ENOTTY);
    ::close(fd);
    return;
  }
  open_failure_.clear();
  fd_ = fd;
  ApplyLineParameters();
  if (modem_lines_ != 0) SetModemLines(modem_lines_, true);
}

void SerialDevice::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

void SerialDevice::Fail() {
  Close();
}

void SerialDevice::SetLineParameters(uint32_t baud, int data_bits, int parity, int stop_bits) {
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
  if (parity_ != 0) {
    settings.c_cflag |= PARENB;
    if (parity_ != 1) settings.c_cflag |= PARODD;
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
