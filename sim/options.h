// hc11sim's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "eeprom.h"

namespace morva::sim {

constexpr double kEClockHz = 2000000.0;

struct SimOptions {
  Part part{Part::kA8};
  std::string link_path;             // --link: symlink to the pty
  std::string eeprom_path;           // --eeprom: persisted EEPROM and CONFIG
  std::string control_path;          // --control: Unix socket taking the stdin commands
  std::string trace_path;            // --trace: serial trace file ("-" = stderr)
  double speed{1.0};                 // --speed: multiple of a 2 MHz E clock; 0 = unthrottled
  bool reset_on_break{false};        // --reset-on-break
  double program_threshold_ms{2.0};  // --program-threshold MS
  std::optional<uint8_t> config;     // --config HEX: CONFIG cell for a fresh EEPROM
  // Headless run.
  std::string run_path;            // --run FILE.s19
  bool until_swi{true};            // --until swi (default) or --cycles N
  uint64_t cycles{0};              // --cycles N
  uint64_t max_cycles{100000000};  // --max-cycles N: give up after this many
  bool quiet{false};               // --quiet: no "hc11sim:" lines on stdout
};

// Parses argv; returns false with a message (or with `help` set for --help).
bool ParseOptions(int argc, char** argv, SimOptions& options, std::string& error, bool& help);

// The text printed for --help.
extern const char kUsage[];

}  // namespace morva::sim
