// Command-line parsing.
#include "options.h"

#include <cstdlib>
#include <string_view>

namespace morva::sim {

// Turns the command line into a SimOptions in one left-to-right pass, and holds the usage text
// that main prints for help and after a bad option. Numeric values go through ParseNumber or
// strtod and are range-checked before they are stored. Parsing stops at the first error, so
// options stored before it stay changed. A repeated option overwrites its earlier value.
const char kUsage[] =
    "usage: hc11sim [options]                 a 68HC11 board on a pseudo-terminal\n"
    "       hc11sim --run FILE.s19 [--until swi | --cycles N] [options]\n"
    "options:\n"
    "  --part a8|811e2          chip: A8-style (EEPROM $B600) or 811E2 (2 KB EEPROM,\n"
    "                           placed by CONFIG)\n"
    "  --link PATH              make PATH a symlink to the pseudo-terminal\n"
    "  --eeprom FILE            keep EEPROM and CONFIG in FILE across runs\n"
    "  --config HEX             CONFIG value of a fresh EEPROM\n"
    "  --speed N                run at N times a 2 MHz E clock; 0 = unthrottled\n"
    "  --reset-on-break         reset into bootstrap mode on a space longer than\n"
    "                           50 ms\n"
    "  --program-threshold MS   shortest EEPROM programming pulse that takes (2)\n"
    "  --control PATH           also take commands on a Unix socket at PATH\n"
    "  --trace FILE|-           write a serial trace (- = standard error)\n"
    "  --max-cycles N           --run: give up after N E cycles (100000000)\n"
    "  --quiet                  no start-up lines on standard output\n"
    "  --help, --version        this text, the version\n"
    "commands on standard input: help, reset, regs, mem ADDR [LEN],\n"
    "  dump ram|eeprom|regs, write ADDR BYTE..., break [MS], threshold MS,\n"
    "  trace on|off, status, quit\n";

// Returns whether `text` is a whole unsigned number in `base`, storing it.
static bool ParseNumber(std::string_view text, int base, uint64_t& value) {
  // Without this check an empty text would pass as 0, because strtoull stops at once on the
  // terminator.
  if (text.empty()) return false;
  // strtoull needs a terminated string, which a string_view does not promise.
  std::string copy(text);
  char* end = nullptr;
  value = std::strtoull(copy.c_str(), &end, base);
  // The whole text must be consumed, so "12x" fails. The sign test is needed because strtoull
  // accepts "-1" and wraps it to a huge value.
  return end != nullptr && *end == '\0' && copy[0] != '-';
}

// Fills `options` from argv; false with a message on a bad option (or with `help` set).
bool ParseOptions(int argc, char** argv, SimOptions& options, std::string& error, bool& help) {
  // Cleared first so that the caller can tell a false return for help from one for an error.
  help = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs a value";
        return false;
      }
      // Advancing the loop's own index keeps the value from being parsed as an option. Whatever
      // follows is taken, even text that begins with dashes.
      out = argv[++i];
      return true;
    };
    std::string text;
    uint64_t number = 0;
    if (arg == "--help" || arg == "-h") {
      help = true;
      return false;
    } else if (arg == "--part") {
      if (!value(text)) return false;
      if (text == "a8" || text == "A8" || text == "a1") {
        options.part = Part::kA8;
      } else if (text == "811e2" || text == "e2" || text == "811E2") {
        options.part = Part::kE2;
      } else {
        error = "--part must be a8 or 811e2";
        return false;
      }
    } else if (arg == "--link") {
      if (!value(options.link_path)) return false;
    } else if (arg == "--eeprom") {
      if (!value(options.eeprom_path)) return false;
    } else if (arg == "--control") {
      if (!value(options.control_path)) return false;
    } else if (arg == "--trace") {
      if (!value(options.trace_path)) return false;
    } else if (arg == "--run") {
      if (!value(options.run_path)) return false;
    } else if (arg == "--reset-on-break") {
      options.reset_on_break = true;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--config") {
      if (!value(text)) return false;
      // "$0F" becomes "0F" and then 15; a lone "$" is kept and fails as a number.
      if (text.size() > 1 && text[0] == '$') text.erase(0, 1);
      if (!ParseNumber(text, 16, number) || number > 0xFF) {
        error = "--config needs a hexadecimal byte";
        return false;
      }
      // Assigning engages the optional, so an explicit 0 differs from no --config.
      options.config = static_cast<uint8_t>(number);
    } else if (arg == "--speed" || arg == "--program-threshold") {
      if (!value(text)) return false;
      char* end = nullptr;
      const double parsed = std::strtod(text.c_str(), &end);
      // The negated comparison also refuses NaN, and the upper bound refuses infinity. At that
      // bound a threshold of 1e6 ms is 2e9 cycles at 2 MHz, which fits the session's uint64_t.
      if (end == text.c_str() || *end != '\0' || !(parsed >= 0) || parsed > 1e6) {
        error = std::string(arg) + " needs a number";
        return false;
      }
      (arg == "--speed" ? options.speed : options.program_threshold_ms) = parsed;
    } else if (arg == "--until") {
      if (!value(text)) return false;
      if (text != "swi") {
        error = "--until takes swi";
        return false;
      }
      options.until_swi = true;
    } else if (arg == "--cycles" || arg == "--max-cycles") {
      if (!value(text)) return false;
      if (!ParseNumber(text, 10, number) || number == 0) {
        error = std::string(arg) + " needs a positive number";
        return false;
      }
      if (arg == "--cycles") {
        options.cycles = number;
        // --until sets this flag again, so the later of the two options decides it.
        options.until_swi = false;
      } else {
        options.max_cycles = number;
      }
    } else {
      // Stray words without dashes end here too, as does --version beside other arguments, since
      // main handles it only alone.
      error = "unknown option " + std::string(arg);
      return false;
    }
  }
  return true;
}

}  // namespace morva::sim
