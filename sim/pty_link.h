// The board's serial port as a pseudo-terminal: the host program opens the slave side
// (or the --link symlink) like a serial device; the simulator reads and writes the
// master. The host's line speed is what tcgetattr on the master reports, because both
// ends of a pty share one termios.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace morva::sim {

class PtyLink {
 public:
  PtyLink() = default;
  ~PtyLink();
  PtyLink(const PtyLink&) = delete;
  PtyLink& operator=(const PtyLink&) = delete;

  // Creates the pty pair, raw at 9600 baud; returns false with a message.
  bool Open(std::string& error);
  // Makes `path` a symlink to the slave (replacing an old symlink, never a file);
  // returns false with a message.
  bool CreateLink(const std::string& path, std::string& error);
  // Removes the symlink made by CreateLink.
  void RemoveLink();

  int master_fd() const { return master_; }
  const std::string& slave_path() const { return slave_path_; }
  // The host's transmit and receive speeds in baud (9600 when it cannot be read).
  void ReadHostSpeeds(unsigned& transmit_baud, unsigned& receive_baud) const;
  // Reads what the host sent, without blocking; returns the count (0 when none).
  size_t ReadHost(uint8_t* buffer, size_t size);
  // Passes one byte to the host; returns false when the host's input queue is full
  // (the byte is lost, as on a wire nobody reads).
  bool WriteHost(uint8_t value);

 private:
  int master_{-1};
  int slave_{-1};  // kept open so the master never sees a hang-up between host runs
  std::string slave_path_;
  std::string link_path_;
};

// Removes the symlink the last CreateLink made, when it still points at that pty.
// Async-signal-safe, for a crash handler.
void RemoveLinkFromSignal();

// Returns the baud rate of a termios speed constant (0 for B0 or unknown).
unsigned BaudOfSpeed(unsigned speed);

}  // namespace morva::sim
