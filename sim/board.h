// A 68HC11 board: the CPU and everything it reaches through the bus (RAM $0000-$00FF,
// the register block at $1000 with the SCI, timer, EEPROM programming and CONFIG, the
// EEPROM itself and, in bootstrap mode, the boot ROM with its vectors at $BFC0). The
// host side of the serial wire is reached through HostSend / the observer, so the same
// board serves the pseudo-terminal program, the headless runner and unit tests.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "boot_rom.h"
#include "cpu.h"
#include "eeprom.h"
#include "sci.h"
#include "timer.h"

namespace morva::sim {

constexpr uint16_t kRamSize = 0x100;
constexpr uint16_t kRegisterBase = 0x1000;
constexpr uint16_t kRegisterCount = 0x40;
// Reset circuit of boards wired for it: a space longer than about 50 ms (2 MHz E).
constexpr double kDefaultLongSpaceCycles = 100000;
// Time-protected bits stay writable this many E cycles after reset in normal modes.
constexpr uint64_t kProtectedWindowCycles = 64;

enum class BoardMode : uint8_t {
  kBootstrap,   // special bootstrap mode: boot ROM mapped, vectors at $BFC0-$BFFF
  kSingleChip,  // normal single-chip mode: vectors at $FFC0-$FFFF
};

struct BoardOptions {
  Part part{Part::kA8};
  uint64_t program_threshold{kDefaultProgramThreshold};
  bool reset_on_break{false};
  double long_space_cycles{kDefaultLongSpaceCycles};
};

// Told about what crosses the serial wire and about state changes worth recording.
class BoardObserver {
 public:
  virtual ~BoardObserver() = default;
  virtual void OnHostTransmit(uint8_t /*value*/, double /*time*/, double /*bit_time*/) {}
  virtual void OnHostReceive(const ReceivedCharacter& /*character*/, double /*bit_time*/) {}
  virtual void OnSciTransmit(uint8_t /*value*/, bool /*is_break*/, double /*time*/) {}
  virtual void OnSciReceive(const ReceivedCharacter& /*character*/, bool /*stored*/) {}
  virtual void OnEepromChanged() {}
  virtual void OnReset(const char* /*reason*/) {}
  virtual void OnLog(const std::string& /*message*/) {}
};

class Board final : public Bus, private SciObserver {
 public:
  explicit Board(const BoardOptions& options);

  void SetObserver(BoardObserver* observer) { observer_ = observer; }
  // Resets the chip into `mode` (RAM keeps its contents, as on the chip).
  void Reset(BoardMode mode = BoardMode::kBootstrap, const char* reason = "command");
  // Runs one instruction (or interrupt, or idle step) and the peripherals after it;
  // returns its E cycles.
  unsigned StepInstruction();
  // Runs instructions until the cycle counter reaches `target`. A loop that comes back
  // to where it started with the same registers, having written nothing and seen no
  // peripheral change, repeats itself exactly until the next peripheral event: its
  // passes up to there are counted at once instead of executed.
  void RunUntil(uint64_t target);
  // Returns whether the chip is only waiting: stuck in such a loop or in WAI, so
  // nothing it does can be seen before NextPeripheralEvent().
  bool Waiting() const;
  // Returns the first E cycle at which a peripheral has something to do (a frame on a
  // wire, an enabled timer interrupt, a long space), UINT64_MAX when none is due.
  uint64_t NextPeripheralEvent() const;

  // The host's side of the wire. Bytes sent by the host at `bit_time` E cycles per bit
  // are queued behind each other from now on.
  void HostSend(const uint8_t* bytes, size_t count, double bit_time);
  // Holds the host's transmit line low for `cycles` E cycles (a break).
  void HostSendBreak(double cycles);
  // The host receiver's bit time; 0 samples at whatever rate the SCI sends.
  void SetHostReceiveBitTime(double bit_time);
  // Called with every character the host's receiver makes of the TxD line.
  void SetHostReceiver(std::function<void(const ReceivedCharacter&)> receiver) {
    host_receiver_callback_ = std::move(receiver);
  }

  // Bus. RAM is reached inline, so that the board's own steps (Step on a Board) need no
  // call for it.
  uint8_t Read(uint16_t address) override {
    return address < kRamSize ? ram_[address] : ReadOutsideRam(address);
  }
  void Write(uint16_t address, uint8_t value) override {
    ++writes_;
    if (address < kRamSize) {
      ram_[address] = value;
    } else {
      WriteOutsideRam(address, value);
    }
  }
  uint16_t PendingInterrupt() override;
  uint16_t VectorAddress(uint16_t vector) override;

  // Returns memory as a dump shows it, without read side effects (EEPROM cells even
  // while EELAT is set).
  uint8_t Peek(uint16_t address) const;
  // Peek for the opcode at `pc`, quick for a program in RAM.
  uint8_t OpcodeAt(uint16_t pc) const { return pc < kRamSize ? ram_[pc] : Peek(pc); }
  // Stores a byte the way a programmer or loader would: RAM and EEPROM cells directly,
  // registers through a normal write. Returns false when nothing is at the address.
  bool Poke(uint16_t address, uint8_t value);

  Cpu& cpu() { return cpu_; }
  const Cpu& cpu() const { return cpu_; }
  Eeprom& eeprom() { return eeprom_; }
  const Eeprom& eeprom() const { return eeprom_; }
  Sci& sci() { return sci_; }
  Timer& timer() { return timer_; }
  BoardMode mode() const { return mode_; }
  uint64_t now() const { return cpu_.cycles; }
  // Resets since construction (the power-on reset of the constructor not counted).
  uint64_t resets() const { return resets_; }
  std::array<uint8_t, kRamSize>& ram() { return ram_; }

 private:
  // What answers at an address of the memory map.
  enum class Area : uint8_t { kRam, kRegisters, kEeprom, kBootRom, kNothing };
  // Who looks: the CPU sees the EEPROM only while CONFIG's EEON maps it, a dump or a
  // programmer sees its cells wherever CONFIG places the array.
  enum class Viewer : uint8_t { kCpu, kProgrammer };
  // The memory map: RAM, the register block, the EEPROM, then (in bootstrap mode) the
  // boot ROM; the first that holds the address answers.
  Area AreaAt(uint16_t address, Viewer viewer) const;
  // The same for an address the caller knows is above RAM (the CPU's reads and writes
  // reach RAM inline).
  Area AreaAboveRam(uint16_t address, Viewer viewer) const;
  uint8_t ReadOutsideRam(uint16_t address);
  uint8_t ReadMemory(Area area, uint16_t address) const;
  void WriteOutsideRam(uint16_t address, uint8_t value);
  uint8_t ReadRegister(unsigned offset);
  uint8_t PeekRegister(unsigned offset) const;
  uint8_t EepromRegister(unsigned offset) const;
  void WriteRegister(unsigned offset, uint8_t value);
  void AdvancePeripherals();
  uint64_t ComputeNextEvent() const;
  // Counts the passes of a loop proven to repeat itself up to the next event.
  void SkipRepeatingLoop(uint16_t pc_before, uint64_t target);
  // Changes that can make a loop's next pass differ from its last one.
  uint64_t StateChanges() const { return writes_ + advances_ + sci_.changes() + volatile_reads_; }
  bool ProtectedWritable() const;
  void Log(const std::string& message);
  void NoteUnmodelledRegister(unsigned offset);
  // SciObserver.
  void OnSciTransmit(uint8_t value, bool is_break, double time) override;
  void OnSciReceive(const ReceivedCharacter& character, bool stored) override;

  BoardOptions options_;
  BoardObserver* observer_{nullptr};
  Cpu cpu_;
  std::array<uint8_t, kRamSize> ram_{};
  std::array<uint8_t, kRegisterCount> registers_{};  // plain storage for the rest
  std::array<bool, kRegisterCount> logged_{};
  BootRom boot_rom_;
  Sci sci_;
  Timer timer_;
  Eeprom eeprom_;
  BoardMode mode_{BoardMode::kBootstrap};
  uint64_t reset_cycle_{0};
  uint64_t resets_{0};
  LineReceiver host_receiver_;
  double host_bit_time_{0};
  double next_host_check_{0};
  // The peripherals are moved on only once the CPU reaches this cycle (0: work it out
  // again after the next instruction).
  uint64_t next_event_{0};
  uint64_t writes_{0};
  uint64_t advances_{0};
  uint64_t volatile_reads_{0};  // reads whose value depends on the moment (TCNT, PORTD)
  // The last backward jump: where it went, with what, and when.
  struct LoopPass {
    bool valid{false};
    uint16_t pc{0};
    Registers registers;
    uint64_t cycles{0};
    uint64_t instructions{0};
    uint64_t changes{0};
  } loop_;
  bool waiting_{false};
  std::function<void(const ReceivedCharacter&)> host_receiver_callback_;
};

// Step (cpu.h) for the board's own CPU: the same instruction, its bus calls bound at
// compile time.
unsigned Step(Cpu& cpu, Board& board);

}  // namespace morva::sim
