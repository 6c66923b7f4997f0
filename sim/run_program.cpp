// The headless run: load an S19 image the way a programmer would, start it as the
// bootloader would have, and stop at SWI or after a number of E cycles.
#include <cstdio>
#include <string>

#include "board.h"
#include "commands.h"
#include "eeprom_file.h"
#include "s19.h"
#include "session.h"

namespace morva::sim {
namespace {

// Prints what the program sends on the SCI, as it starts shifting out.
class RunObserver : public BoardObserver {
 public:
  void OnSciTransmit(uint8_t value, bool is_break, double /*time*/) override {
    if (is_break) return;
    std::fputc(value, stdout);
    last_ = value;
    printed_ = true;
  }
  void OnLog(const std::string& message) override {
    std::fprintf(stderr, "hc11sim: %s\n", message.c_str());
  }
  // Ends the program's output with a line break so the register line stands alone.
  void FinishLine() {
    if (printed_ && last_ != '\n') std::fputc('\n', stdout);
  }

 private:
  uint8_t last_{0};
  bool printed_{false};
};

}  // namespace

// Loads and runs an S19 program; returns 0 at the stop condition, 1 if not reached, 2 on bad input.
int RunProgram(const SimOptions& options) {
  S19Image image;
  std::string error;
  if (!LoadS19File(options.run_path, image, error)) {
    std::fprintf(stderr, "hc11sim: %s\n", error.c_str());
    return 2;
  }
  BoardOptions board_options;
  board_options.part = options.part;
  board_options.program_threshold =
      static_cast<uint64_t>(options.program_threshold_ms * kEClockHz / 1000);
  Board board(board_options);
  if (options.config) board.eeprom().set_config_cell(*options.config);
  if (!options.eeprom_path.empty()) {
    bool found = false;
    if (!LoadEepromFile(options.eeprom_path, board.eeprom(), found, error)) {
      std::fprintf(stderr, "hc11sim: %s\n", error.c_str());
      return 2;
    }
  }
  board.Reset(BoardMode::kBootstrap, "power on");
  for (const S19Chunk& chunk : image.chunks) {
    for (size_t i = 0; i < chunk.bytes.size(); ++i) {
      const auto address = static_cast<uint16_t>(chunk.address + i);
      if (!board.Poke(address, chunk.bytes[i])) {
        std::fprintf(stderr, "hc11sim: %s: data at $%04X is outside RAM, registers and EEPROM\n",
                     options.run_path.c_str(), address);
        return 2;
      }
    }
  }
  // The entry of the termination record counts unless it is the usual placeholder 0.
  const uint16_t first = image.chunks.front().address;
  uint16_t start = first;
  if (image.entry && (*image.entry != 0 || first == 0)) start = *image.entry;

  RunObserver observer;
  board.SetObserver(&observer);
  Registers& r = board.cpu().regs;
  r = Registers{};
  r.sp = 0x00FF;
  r.ccr = kFlagS | kFlagX | kFlagI;
  r.pc = start;

  int status = 1;
  const char* reason = nullptr;
  for (;;) {
    const Cpu& cpu = board.cpu();
    if (options.until_swi && cpu.state == CpuState::kRunning && board.OpcodeAt(r.pc) == 0x3F) {
      status = 0;
      break;
    }
    if (!options.until_swi && cpu.cycles >= options.cycles) {
      status = 0;
      break;
    }
    if (cpu.cycles >= options.max_cycles) {
      reason = "gave up: cycle limit reached";
      break;
    }
    if (cpu.state == CpuState::kStopped) {
      reason = "gave up: the CPU executed STOP";
      break;
    }
    board.StepInstruction();
  }
  if (auto buffered = board.sci().BufferedByte()) observer.OnSciTransmit(*buffered, false, 0);
  observer.FinishLine();
  std::printf("%s\n", FormatRegisters(board).c_str());
  std::fflush(stdout);
  if (reason != nullptr) std::fprintf(stderr, "hc11sim: %s\n", reason);
  if (!options.eeprom_path.empty() && !SaveEepromFile(options.eeprom_path, board.eeprom(), error)) {
    std::fprintf(stderr, "hc11sim: %s\n", error.c_str());
  }
  return status;
}

}  // namespace morva::sim
