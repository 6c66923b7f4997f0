// The serial line to the board. SerialLine is what the target link's driver talks to;
// SerialDevice is the Linux form of it, a termios device named by MORVA_COM1 /
// MORVA_COM2 (default /dev/ttyS0, /dev/ttyS1). A device that is missing, busy or fails
// later (EIO after an unplug) behaves as a silent line: bytes sent go nowhere, nothing
// is received, and nothing blocks. The device is the program's alone while open: other
// programs are kept out (TIOCEXCL) and told by a lock file LCK..NAME in /var/lock (or
// /run/lock), as serial programs share it. A terminal that a session uses (the
// program's own, a shell's in another window, which a stale link may point at) is
// refused, so that it is never set to the line's speed and its keys never taken. A closed line can
// be opened again (a board restarted on the same link, a USB adapter plugged back in); why the last
// opening failed is kept as a reason the caller puts into words for the user.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace morva {

// Modem control lines, as bits of SerialLine::ModemLines.
// The parity bit of a character frame.
enum class Parity : uint8_t { kNone = 0, kEven = 1, kOdd = 2 };

constexpr uint8_t kModemDtr = 0x01;
constexpr uint8_t kModemRts = 0x02;

// Why a line could not be opened.
struct SerialOpenProblem {
  enum class Reason : uint8_t {
    kNone,             // opened, or never tried
    kSystemError,      // the system refused: `error` is the errno
    kNotSerialDevice,  // opened, but not a terminal device
    kOwnTerminal,      // the terminal this program runs in
    kSessionTerminal,  // the terminal of `session`, which `process` uses
    kInUse,            // locked by the living `process` in `lock_path`
  };
  Reason reason{Reason::kNone};
  std::string device;  // the device's path
  int error{0};
  int session{0};
  int process{0};
  std::string lock_path;
};

class SerialLine {
 public:
  virtual ~SerialLine() = default;

  // Takes the line for the program (opening the device); a line that cannot be had
  // stays silent. Opening an open line changes nothing.
  virtual void Open() = 0;
  // Gives the line back, so that another program may use it.
  virtual void Close() = 0;
  // Sets speed and frame. Kept while the line is closed and applied when it opens.
  // Waits until bytes already sent have left at the old speed.
  virtual void SetLineParameters(uint32_t baud, int data_bits, Parity parity, int stop_bits) = 0;
  // Sends one byte; returns once it is handed to the line (never blocks for long).
  virtual void Write(uint8_t byte) = 0;
  // Copies the bytes received so far into `destination`; returns their number, 0 when
  // none are waiting. Never blocks.
  virtual size_t Read(std::span<uint8_t> destination) = 0;
  // Drops everything received and not yet read.
  virtual void DropInput() = 0;
  // Sets (on) or clears the modem control lines given by `bits`.
  virtual void SetModemLines(uint8_t bits, bool on) = 0;
  // The modem control lines as last set (kModemDtr, kModemRts).
  virtual uint8_t ModemLines() = 0;
  // The descriptor that becomes readable when bytes arrive, or -1 when there is none.
  virtual int Descriptor() const = 0;
  // Waits until bytes arrive or `timeout_ms` pass, whatever else happens meanwhile.
  virtual void WaitReadable(int timeout_ms) = 0;
  // Whether the line is open now (it closes itself when the device fails).
  virtual bool IsOpen() const { return Descriptor() >= 0; }
  // Why the last Open failed, or no reason when it succeeded or was never tried.
  virtual SerialOpenProblem OpenProblem() const { return {}; }
};

// Gives the device back from a crash handler: its exclusive use ended and its lock
// file removed. Async-signal-safe; the same happens at exit() on its own.
void ReleaseSerialDeviceFromSignal();

// The device path for port index 0 (COM1) or 1 (COM2): the setting MORVA_COM1 /
// MORVA_COM2 when it is given, else /dev/ttyS0 or /dev/ttyS1.
std::string SerialDevicePath(int port);

class SerialDevice : public SerialLine {
 public:
  explicit SerialDevice(std::string path) : path_(std::move(path)) {}
  ~SerialDevice() override { Close(); }
  SerialDevice(const SerialDevice&) = delete;
  SerialDevice& operator=(const SerialDevice&) = delete;

  void Open() override;
  void Close() override;
  void SetLineParameters(uint32_t baud, int data_bits, Parity parity, int stop_bits) override;
  void Write(uint8_t byte) override;
  size_t Read(std::span<uint8_t> destination) override;
  void DropInput() override;
  void SetModemLines(uint8_t bits, bool on) override;
  uint8_t ModemLines() override;
  int Descriptor() const override { return fd_; }
  void WaitReadable(int timeout_ms) override;
  SerialOpenProblem OpenProblem() const override { return open_problem_; }

  const std::string& path() const { return path_; }

 private:
  void ApplyLineParameters();
  // Closes the descriptor after a failure that will not mend (the device went away).
  void Fail();

  // Keeps why opening failed or the opened device was refused.
  void RecordOpenProblem(SerialOpenProblem problem);
  // Takes the device's lock file; false with the problem set when another program holds it.
  bool TakeLock(dev_t device, SerialOpenProblem& problem);
  void ReleaseLock();

  std::string path_;
  SerialOpenProblem open_problem_;
  std::string lock_path_;  // the lock file this device holds, or empty
  int fd_{-1};
  uint32_t baud_{9600};
  int data_bits_{8};
  Parity parity_{Parity::kNone};
  int stop_bits_{1};
  uint8_t modem_lines_{0};
};

}  // namespace morva
