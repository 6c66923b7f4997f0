// Runs the real hc11sim binary for end-to-end tests: a 68HC11 board on a fresh
// pseudo-terminal that the program under test opens through a symlink, with line
// commands to inspect and control the board while it runs.
//
//   morva::testing::Hc11SimRunner sim({.speed = 1.0});
//   ASSERT_TRUE(sim.Started()) << sim.LastError();
//   // start morva with MORVA_COM2=sim.LinkPath() ...
//   auto registers = sim.Registers();          // A B X Y SP PC CCR and cycles
//   auto bytes = sim.ReadMemory(0xB600, 16);   // memory as a dump shows it
//   sim.Reset();                               // reset into bootstrap mode
//
// The binary is $MORVA_BUILD_DIR/sim/hc11sim (CTest sets MORVA_BUILD_DIR for every
// test). Every instance gets its own temporary directory holding the link ("link"),
// the simulator's standard error ("stderr.log") and, unless a path is given, nothing
// else; the directory is removed on destruction. The destructor sends "quit", waits up
// to 5 s and kills the process if it is still there.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morva::testing {

struct Hc11SimOptions {
  std::string part{"a8"};         // "a8" (EEPROM $B600) or "811e2" (2 KB, CONFIG-placed)
  double speed{1.0};              // multiple of a 2 MHz E clock; 0 = unthrottled
  bool reset_on_break{false};     // reset on a space > 50 ms (a 0x00 at 110 baud)
  std::string eeprom_path;        // --eeprom FILE (persisted EEPROM + CONFIG); "" = none
  std::optional<uint8_t> config;  // CONFIG of a fresh EEPROM (default $0D, 811e2 $FF)
  std::optional<double> program_threshold_ms;  // shortest EEPROM pulse that takes (2 ms)
  std::string trace_path;                      // --trace FILE ("-" = standard error); "" = none
  std::vector<std::string> extra_arguments;    // passed as they are
  std::string program;  // the simulator to start; "" = $MORVA_BUILD_DIR/sim/hc11sim
};

struct Hc11Registers {
  uint8_t a{0};
  uint8_t b{0};
  uint16_t x{0};
  uint16_t y{0};
  uint16_t sp{0};
  uint16_t pc{0};
  uint8_t ccr{0};
  uint64_t cycles{0};  // E cycles since the simulator started
};

class Hc11SimRunner {
 public:
  explicit Hc11SimRunner(const Hc11SimOptions& options = {});
  ~Hc11SimRunner();
  Hc11SimRunner(const Hc11SimRunner&) = delete;
  Hc11SimRunner& operator=(const Hc11SimRunner&) = delete;

  // Returns whether the simulator runs and its link exists (else see LastError()).
  bool Started() const { return started_; }
  // The symlink to the board's pty: give it to the host program (MORVA_COM2=...).
  const std::string& LinkPath() const { return link_path_; }
  // The pty's slave device itself (/dev/pts/N).
  const std::string& PtyPath() const { return pty_path_; }
  // The instance's temporary directory (removed on destruction).
  const std::string& TempDir() const { return temp_dir_; }
  pid_t pid() const { return pid_; }
  // What went wrong last (start-up, a command's "error:" line, a time-out).
  const std::string& LastError() const { return last_error_; }

  // Sends one command line (see `hc11sim --help`); returns true on "ok" and stores the
  // reply lines before it in `reply`; false on "error: ..." or no answer in time.
  bool Command(const std::string& line, std::vector<std::string>* reply = nullptr,
               int timeout_ms = 10000);
  // Returns the CPU registers now, or nullopt.
  std::optional<Hc11Registers> Registers();
  // Returns `length` bytes from `address` (EEPROM cells even while being programmed);
  // empty on failure.
  std::vector<uint8_t> ReadMemory(uint16_t address, unsigned length);
  // Stores bytes as a programmer would (RAM, EEPROM cells, registers).
  bool WriteMemory(uint16_t address, const std::vector<uint8_t>& bytes);
  // Resets the chip into bootstrap mode (the boot ROM sends its break, then waits).
  bool Reset();
  // Holds the host's transmit line low for `milliseconds` (a break on the wire).
  bool SendBreak(int milliseconds = 100);
  // Sets the shortest EEPROM programming pulse that takes.
  bool SetProgramThreshold(double milliseconds);
  // Returns the "status" line: mode, part, CONFIG (latched and cell), EEPROM range,
  // PPROG, BPROT, CPU state, resets, short pulses.
  std::string Status();
  // Sends "quit" and waits for the process; returns its exit status (-1 on kill).
  int Stop();

 private:
  bool ReadLine(std::string& line, int timeout_ms);

  bool started_{false};
  pid_t pid_{-1};
  int to_child_{-1};
  int from_child_{-1};
  std::string buffer_;
  std::string temp_dir_;
  std::string link_path_;
  std::string pty_path_;
  std::string last_error_;
};

// Returns the path of the built hc11sim ($MORVA_BUILD_DIR/sim/hc11sim).
std::string Hc11SimPath();

}  // namespace morva::testing
