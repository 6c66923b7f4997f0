// The on-chip EEPROM and the CONFIG cell, programmed through PPROG as on the chip:
// EELAT latches an address and data, a separate write sets EPGM, and clearing EPGM ends
// the pulse. A pulse shorter than the programming threshold leaves the cells unchanged,
// programming only clears bits, erasing sets them. While EELAT is set the array gives
// no data. BPROT exists on the E2 part only. CONFIG is latched at reset.
#pragma once

#include <cstdint>
#include <vector>

namespace morva::sim {

enum class Part : uint8_t { kA8, kE2 };

// PPROG bits.
constexpr uint8_t kPprogByte = 0x10;
constexpr uint8_t kPprogRow = 0x08;
constexpr uint8_t kPprogErase = 0x04;
constexpr uint8_t kPprogEelat = 0x02;
constexpr uint8_t kPprogEpgm = 0x01;
// BPROT: PTCON protects CONFIG, BPRT3-0 the four blocks.
constexpr uint8_t kBprotPtcon = 0x10;
constexpr uint8_t kBprotReset = 0x1F;
constexpr uint16_t kConfigAddress = 0x103F;

// Default programming threshold: 2 ms at a 2 MHz E clock.
constexpr uint64_t kDefaultProgramThreshold = 4000;

// Returns the EEPROM size of a part: 512 bytes on the A8, 2 KB on the E2.
constexpr unsigned EepromSize(Part part) {
  return part == Part::kA8 ? 512 : 2048;
}
// Returns the factory CONFIG value: A8 without ROM ($0D); E2 erased, EEPROM at $F800.
constexpr uint8_t DefaultConfig(Part part) {
  return part == Part::kA8 ? 0x0D : 0xFF;
}

class Eeprom {
 public:
  explicit Eeprom(Part part);

  Part part() const { return part_; }
  // Latches CONFIG and sets PPROG and BPROT to their reset values.
  void Reset(uint64_t now);
  // Returns the first address of the array under the latched CONFIG.
  uint16_t Base() const;
  unsigned Size() const { return static_cast<unsigned>(cells_.size()); }
  // Returns whether the array is in the memory map at `address` (EEON set).
  bool Maps(uint16_t address) const {
    return (config_latched_ & 1) != 0 && address >= base_ &&
           static_cast<unsigned>(address - base_) < cells_.size();
  }
  // Returns whether `address` lies in the array where the latched CONFIG places it,
  // mapped or not (where a dump or a programmer finds its cells).
  bool Places(uint16_t address) const {
    const uint16_t base = Base();
    return address >= base && static_cast<unsigned>(address - base) < cells_.size();
  }
  // Reads an array byte (no data while EELAT is set).
  uint8_t Read(uint16_t address) const {
    return (pprog_ & kPprogEelat) != 0 ? 0x00 : cells_[address - base_];
  }
  // A CPU write to the array or to CONFIG: latched when EELAT is set, else ignored.
  void WriteCell(uint16_t address, uint8_t value);
  uint8_t pprog() const { return pprog_; }
  // Writes PPROG; returns whether a pulse ended and changed cells.
  bool WritePprog(uint8_t value, uint64_t now, bool special_mode);
  uint8_t bprot() const { return bprot_; }
  // Writes BPROT; bits clear only while `protected_writable` (special mode or the first
  // 64 E cycles after reset), but can always be set. A8 parts have no BPROT.
  void WriteBprot(uint8_t value, bool protected_writable);

  // CONFIG in force (latched at reset) and the CONFIG cell (what the next reset latches).
  uint8_t config_latched() const { return config_latched_; }
  uint8_t config_cell() const { return config_cell_; }
  void set_config_cell(uint8_t value) { config_cell_ = value; }

  void set_program_threshold(uint64_t cycles) { threshold_ = cycles; }
  uint64_t program_threshold() const { return threshold_; }
  // Pulses that were too short since creation (for tests and the trace).
  uint64_t short_pulses() const { return short_pulses_; }

  std::vector<uint8_t>& cells() { return cells_; }
  const std::vector<uint8_t>& cells() const { return cells_; }

 private:
  bool BlockProtected(unsigned offset) const;
  bool ApplyPulse(uint8_t mode, bool special_mode);

  Part part_;
  std::vector<uint8_t> cells_;
  uint16_t base_{0xB600};
  uint8_t config_cell_;
  uint8_t config_latched_;
  uint8_t pprog_{0};
  uint8_t bprot_{kBprotReset};
  uint64_t threshold_{kDefaultProgramThreshold};
  uint64_t pulse_start_{0};
  bool latched_{false};
  uint16_t latched_address_{0};
  uint8_t latched_data_{0xFF};
  uint64_t short_pulses_{0};
};

}  // namespace morva::sim
