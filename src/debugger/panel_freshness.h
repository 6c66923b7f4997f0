// Whether a step of a running program (F9) brings the memory dump. A dump costs 64 bytes
// on the wire (67 ms at 9600 baud) against 14 for a step without it, so a run asks for
// it only when the panel may be stale.
//
// A byte of the memory panel is stale while the chip may hold another value at its
// address than the panel shows:
// - RAM and EEPROM change only through the instructions MORVA sends. A shown byte
//   turns stale when an instruction is sent that may write it: by its own store,
//   read-modify-write or push, through a subroutine or an interrupt that runs on the
//   chip, or through the talker itself, which writes the register frame and its return
//   addresses below the user's stack pointer and the instruction into its buffer.
// - The register block changes by itself (the timer counts, flags and ports follow
//   the peripherals): its bytes are stale from the moment the talker sends them.
// A byte stays stale until the dump of a step sent after that moment is on the panel.
// The run asks for the dump once its area has been stale for kStaleDumpMs, so that with
// the dump's time on the wire no shown byte stays stale longer than 250 ms; an area no
// instruction can write is never dumped again.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "debugger/register_entry.h"
#include "target/target.h"

namespace morva {

// How long the dump area may be stale before a step brings the dump: with one step
// that was already under way (about 15 ms) and the dump on the wire (76 bytes, 79 ms),
// a stale byte is replaced within about 225 ms.
constexpr int64_t kStaleDumpMs = 130;

// The talker's own writes besides the stack: the last count at $9D, the dump address at
// $9E-$9F and the instruction buffer from $A0 with its two jumps back (up to 15
// instruction bytes).
constexpr uint16_t kTalkerScratchFirst = 0x9D;
constexpr uint16_t kTalkerScratchBytes = 0xB5 - 0x9D + 1;
constexpr uint16_t kRegisterBlockBytes = 64;
constexpr uint16_t kDumpAreaBytes = 64;

// The chip's registers an instruction's writes depend on.
struct ChipRegisters {
  uint8_t ccr{0};
  uint16_t x{0};
  uint16_t y{0};
  uint16_t sp{0};
};

// Addresses from `first`, `count` of them, counted on round $FFFF to $0000.
struct AddressRange {
  uint16_t first{0};
  uint32_t count{0};
};

// Whether two ranges share an address (on the 16-bit address ring).
bool Overlap(AddressRange a, AddressRange b);

// What the talker's execution of `code` (the bytes of one "I" command) may write, from
// the registers `before` (nullopt: not known). `anywhere` when it cannot be bounded.
struct MemoryWrites {
  bool anywhere{false};
  static constexpr size_t kRangesMax = 8;
  AddressRange ranges[kRangesMax]{};
  size_t count{0};
};
MemoryWrites WritesOfStep(std::span<const uint8_t> code,
                          const std::optional<ChipRegisters>& before);

// The user's stack pointer after `code` ran from `sp`; nullopt when the code sets it to
// something the bytes do not tell (LDS, TXS, a return, a subroutine, an interrupt).
std::optional<uint16_t> StackPointerAfter(std::span<const uint8_t> code, uint16_t sp);

// What a run knows about the dump area on the chip.
struct PanelFreshness {
  bool stale{true};
  int64_t stale_since_ms{0};
  int64_t dump_taken_ms{0};                // when the dump now awaited or shown was asked for
  std::optional<ChipRegisters> registers;  // the chip's, as the next step starts from them
  uint64_t sent_mark{0};                   // the link's bytes sent after the last step
};

// Before a step of a run: marks the area stale when `code` may write it (or when the
// link sent anything since the last step, which may have changed the chip), and returns
// whether the step brings the dump. `area` is the dump's first address (nullopt: not
// known, always dumped).
bool StepBringsDump(PanelFreshness& freshness, std::optional<uint16_t> area,
                    std::span<const uint8_t> code, uint64_t bytes_sent, int64_t now_ms);
// After a step's exchange: the registers the next step starts from and the link's count
// of bytes sent.
void StepDone(PanelFreshness& freshness, const ChipRegisters& registers, bool registers_known,
              uint64_t bytes_sent);
// A dump was asked for at `now_ms` (with a step or on its own).
void DumpRequested(PanelFreshness& freshness, int64_t now_ms);
// Whether `area` is RAM (or EEPROM) that the chip may hold otherwise than the panel
// shows; the register block, always stale, is not counted.
bool RamAreaStale(const PanelFreshness& freshness, std::optional<uint16_t> area);
// The dump of `area` is on the panel: RAM is fresh, the register block stale from when
// the dump was asked for.
void DumpShown(PanelFreshness& freshness, std::optional<uint16_t> area);

}  // namespace morva
