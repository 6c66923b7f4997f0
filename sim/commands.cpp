// Command parsing and replies.
#include "commands.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "options.h"

namespace morva::sim {
namespace {

// Returns whether `word` is a hexadecimal number (optionally with $ or 0x) up to `limit`.
bool ParseHex(std::string word, unsigned limit, unsigned& value) {
  // Both prefixes may be absent, and `$` is taken off before `0x`, so "$B600", "0xB600" and "B600"
  // all give B600. A bare "0x" is too short to be stripped and is refused further down, because
  // the conversion stops at the x.
  if (!word.empty() && word[0] == '$') word.erase(0, 1);
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) word.erase(0, 2);
  // An empty word has to be refused here: strtoul would return 0 with `end` on the terminator,
  // which looks like success. Eight digits is the most that fits 32 bits, so the conversion cannot
  // overflow.
  if (word.empty() || word.size() > 8) return false;
  char* end = nullptr;
  const unsigned long parsed = std::strtoul(word.c_str(), &end, 16);
  // The whole word must have been used up, so "12G" fails. On every failure `value` is left alone,
  // which lets a caller keep a default in it.
  if (*end != '\0' || parsed > limit) return false;
  value = static_cast<unsigned>(parsed);
  return true;
}

}  // namespace

// Returns the one-line register summary, hexadecimal except the decimal cycle count.
std::string FormatRegisters(const Board& board) {
  const Registers& r = board.cpu().regs;
  char text[128];
  // The longest line, with a 20-digit cycle count, is well below the 128 bytes. The cast gives
  // %llu exactly the type it expects, whatever uint64_t is on the platform.
  std::snprintf(text, sizeof text,
                "A=%02X B=%02X X=%04X Y=%04X SP=%04X PC=%04X CCR=%02X cycles=%llu", r.a, r.b, r.x,
                r.y, r.sp, r.pc, r.ccr, static_cast<unsigned long long>(board.cpu().cycles));
  return text;
}

// Returns a hex dump, 16 bytes per line, each line led by its address.
std::string FormatMemory(const Board& board, uint16_t address, unsigned length) {
  std::string text;
  char piece[16];
  for (unsigned i = 0; i < length; ++i) {
    // The address wraps at 64K, so 20 hexadecimal bytes from $FFF0 end with those at $0000-$000F.
    // The counter is wider than an address, so a length of $10000 ends the loop after one full
    // turn.
    const auto at = static_cast<uint16_t>(address + i);
    if (i % 16 == 0) {
      // The line break goes in front of every line but the first and the last one is added after
      // the loop, so a partial last line is closed too and a length of 0 gives an empty text.
      if (i != 0) text += '\n';
      std::snprintf(piece, sizeof piece, "%04X:", at);
      text += piece;
    }
    // Peek rather than Read, so that looking at the register block cannot disturb a flag or a
    // received byte the program is still waiting for.
    std::snprintf(piece, sizeof piece, " %02X", board.Peek(at));
    text += piece;
  }
  if (length != 0) text += '\n';
  return text;
}

namespace {

using Words = std::vector<std::string>;

// Returns the reply of a refused command.
std::string Error(const std::string& why) {
  return "error: " + why + "\n";
}

// Each command handler gets the command line's words, the command's name first.
std::string Quit(Board&, CommandContext& context, const Words&) {
  // Only the flag is raised; the handler returns normally, so the caller still has a reply to
  // deliver before it acts on `quit`.
  context.quit = true;
  return "ok\n";
}

std::string Reset(Board& board, CommandContext&, const Words&) {
  // The chip comes up in bootstrap mode whatever mode it was in, and RAM keeps its contents.
  board.Reset(BoardMode::kBootstrap, "command");
  return "ok\n";
}

std::string Regs(Board& board, CommandContext&, const Words&) {
  return FormatRegisters(board) + "\nok\n";
}

std::string Mem(Board& board, CommandContext&, const Words& words) {
  // The length is read as hexadecimal like the address: "mem B600 20" shows 32 bytes, and the
  // default of 16 is the 10 that the help mentions.
  unsigned address = 0, length = 16;
  if (words.size() < 2 || !ParseHex(words[1], 0xFFFF, address)) {
    return Error("mem needs a hexadecimal address");
  }
  // The limit is one above the highest address so that the whole 64K space can be asked for.
  if (words.size() > 2 && (!ParseHex(words[2], 0x10000, length))) {
    return Error("mem length must be hexadecimal, at most 10000");
  }
  return FormatMemory(board, static_cast<uint16_t>(address), length) + "ok\n";
}

std::string Dump(Board& board, CommandContext&, const Words& words) {
  const std::string what = words.size() > 1 ? words[1] : "";
  if (what == "ram") return FormatMemory(board, 0, kRamSize) + "ok\n";
  if (what == "regs" || what == "registers") {
    return FormatMemory(board, kRegisterBase, kRegisterCount) + FormatRegisters(board) + "\nok\n";
  }
  if (what == "eeprom") {
    // Place and size are asked of the EEPROM each time, since they depend on the part and on
    // CONFIG.
    return FormatMemory(board, board.eeprom().Base(), board.eeprom().Size()) + "ok\n";
  }
  return Error("dump ram, dump eeprom or dump regs");
}

std::string Write(Board& board, CommandContext&, const Words& words) {
  unsigned address = 0;
  if (words.size() < 3 || !ParseHex(words[1], 0xFFFF, address)) {
    return Error("write needs an address and bytes");
  }
  // All bytes are parsed before the first is stored, so a mistyped byte leaves the board
  // unchanged.
  std::vector<uint8_t> bytes;
  for (size_t i = 2; i < words.size(); ++i) {
    unsigned value = 0;
    if (!ParseHex(words[i], 0xFF, value)) return Error("bad byte " + words[i]);
    bytes.push_back(static_cast<uint8_t>(value));
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Bytes are stored in ascending order and the first address where nothing answers ends the
    // command; those before it stay written. The address wraps from $FFFF to $0000.
    if (!board.Poke(static_cast<uint16_t>(address + i), bytes[i])) {
      return Error("nothing at the address");
    }
  }
  return "ok\n";
}

std::string Break(Board& board, CommandContext&, const Words& words) {
  double milliseconds = 100;
  if (words.size() > 1) milliseconds = std::strtod(words[1].c_str(), nullptr);
  // The negated comparison also refuses NaN, for which `milliseconds <= 0` would be false. A word
  // that is no number converts to 0 and is refused as well.
  if (!(milliseconds > 0) || milliseconds > 10000) return Error("break takes 1 to 10000 ms");
  // Milliseconds become E cycles: at 2 MHz the default 100 ms is 200000 cycles, twice
  // kDefaultLongSpaceCycles, enough to reset a board wired for it.
  board.HostSendBreak(milliseconds * kEClockHz / 1000);
  return "ok\n";
}

std::string Threshold(Board& board, CommandContext&, const Words& words) {
  // A missing argument becomes -1 and so fails the range check; 0 is a valid threshold, unlike the
  // length of a break.
  const double milliseconds = words.size() > 1 ? std::strtod(words[1].c_str(), nullptr) : -1;
  if (!(milliseconds >= 0) || milliseconds > 1000) return Error("threshold takes 0 to 1000 ms");
  // The conversion drops a fraction of a cycle.
  board.eeprom().set_program_threshold(static_cast<uint64_t>(milliseconds * kEClockHz / 1000));
  return "ok\n";
}

std::string Trace(Board&, CommandContext& context, const Words& words) {
  if (words.size() > 1 && (words[1] == "on" || words[1] == "off")) {
    context.trace_enabled = words[1] == "on";
    return "ok\n";
  }
  return Error("trace on or trace off");
}

std::string Status(Board& board, CommandContext&, const Words&) {
  const Eeprom& eeprom = board.eeprom();
  char text[320];
  // The EEPROM range is inclusive, hence the -1: 512 bytes from B600 print as B600-B7FF. "(off)"
  // follows it when bit 0 of the latched CONFIG is clear, meaning that the CPU does not see the
  // array although a dump still does.
  std::snprintf(text, sizeof text,
                "mode=%s part=%s config=%02X config_cell=%02X eeprom=%04X-%04X%s pprog=%02X "
                "bprot=%02X state=%s resets=%llu short_pulses=%llu threshold_cycles=%llu\n",
                board.mode() == BoardMode::kBootstrap ? "bootstrap" : "single-chip",
                eeprom.part() == Part::kA8 ? "a8" : "811e2", eeprom.config_latched(),
                eeprom.config_cell(), eeprom.Base(), eeprom.Base() + eeprom.Size() - 1,
                (eeprom.config_latched() & 1) != 0 ? "" : " (off)", eeprom.pprog(), eeprom.bprot(),
                board.cpu().state == CpuState::kRunning   ? "running"
                : board.cpu().state == CpuState::kWaiting ? "waiting"
                                                          : "stopped",
                static_cast<unsigned long long>(board.resets()),
                static_cast<unsigned long long>(eeprom.short_pulses()),
                static_cast<unsigned long long>(eeprom.program_threshold()));
  return text + FormatRegisters(board) + "\nok\n";
}

// Declared ahead because the table below names Help while Help itself walks the table.
std::string Help(Board&, CommandContext&, const Words&);

// One command: the word that names it, what follows the word and what the command does
// in the help (no usage: an alias, or help itself, left out of the help), and its handler.
struct Command {
  const char* name;
  const char* usage;
  const char* help;
  // A plain function pointer, unlike std::function, lets the table be constexpr.
  std::string (*handler)(Board&, CommandContext&, const Words&);
};

// The commands in the order the help lists them.
// clang-format off
constexpr Command kCommands[] = {
    // name       usage                   help                                                  handler
    {"reset",     "reset",                "reset into bootstrap mode",                          Reset},
    {"regs",      "regs",                 "A B X Y SP PC CCR and the cycle count",              Regs},
    {"registers", nullptr,                nullptr,                                              Regs},
    {"mem",       "mem ADDR [LEN]",       "memory in hex (LEN hex, default 10)",                Mem},
    {"dump",      "dump ram|eeprom|regs", "RAM, the whole EEPROM, or the register block",       Dump},
    {"write",     "write ADDR BYTE...",   "store bytes (RAM, EEPROM cells, registers)",         Write},
    {"break",     "break [MS]",           "hold the host's transmit line low (default 100 ms)", Break},
    {"threshold", "threshold MS",         "shortest EEPROM programming pulse that takes",       Threshold},
    {"trace",     "trace on|off",         "serial trace",                                       Trace},
    {"status",    "status",               "mode, part, CONFIG, EEPROM place, counters",         Status},
    {"quit",      "quit",                 "end the simulator",                                  Quit},
    {"exit",      nullptr,                nullptr,                                              Quit},
    {"help",      nullptr,                nullptr,                                              Help},
};
// clang-format on

// The width of the help's usage column.
constexpr int kUsageColumn = 23;

// Lists every command with a usage, one a line.
std::string Help(Board&, CommandContext&, const Words&) {
  std::string text;
  char line[128];
  for (const Command& command : kCommands) {
    if (command.usage == nullptr) continue;
    // The usage is padded to the column but not cut. The longest, "dump ram|eeprom|regs", has 20
    // characters and leaves three blanks; one of 23 or more would run into its help text.
    std::snprintf(line, sizeof line, "%-*s%s\n", kUsageColumn, command.usage, command.help);
    text += line;
  }
  return text + "ok\n";
}

}  // namespace

// Runs one command line; returns its reply ending in "ok" or "error: ...".
std::string ExecuteCommand(Board& board, CommandContext& context, const std::string& line) {
  std::istringstream input(line);
  Words words;
  // Splitting on white space drops leading and repeated blanks as well as a carriage return at the
  // end of the line.
  for (std::string word; input >> word;) words.push_back(word);
  // A blank line is answered too, so a harness that reads up to "ok" does not hang on it.
  if (words.empty()) return "ok\n";
  for (const Command& command : kCommands) {
    // The comparison is by content and case-sensitive, so "Reset" is unknown.
    if (words[0] == command.name) return command.handler(board, context, words);
  }
  return Error("unknown command " + words[0] + " (try help)");
}

}  // namespace morva::sim
