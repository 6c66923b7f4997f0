// EEPROM programming sequences and protection.
#include "eeprom.h"

namespace morva::sim {

Eeprom::Eeprom(Part part)
    : part_(part),
      cells_(EepromSize(part), 0xFF),
      config_cell_(DefaultConfig(part)),
      config_latched_(DefaultConfig(part)) {
  Reset(0);
}

// On the E2 the high nibble of CONFIG places the 2 KB at (EE x $1000) + $0800.
// Returns the first array address under the latched CONFIG.
uint16_t Eeprom::Base() const {
  if (part_ == Part::kA8) return 0xB600;
  return static_cast<uint16_t>((config_latched_ >> 4) * 0x1000 + 0x0800);
}

// Latches CONFIG (placing the array) and resets PPROG and BPROT.
void Eeprom::Reset(uint64_t now) {
  config_latched_ = config_cell_;
  base_ = Base();
  pprog_ = 0;
  bprot_ = part_ == Part::kE2 ? kBprotReset : 0;
  latched_ = false;
  pulse_start_ = now;
}

// Remembers the address and data of a write made while EELAT is set and EPGM is clear.
void Eeprom::WriteCell(uint16_t address, uint8_t value) {
  if ((pprog_ & kPprogEelat) == 0 || (pprog_ & kPprogEpgm) != 0) return;
  latched_ = true;
  latched_address_ = address;
  latched_data_ = value;
}

// Writes PPROG; the end of a long-enough EPGM pulse programs or erases the latched target
// with the mode bits the pulse ran with. Returns whether cells changed.
bool Eeprom::WritePprog(uint8_t value, uint64_t now, bool special_mode) {
  const uint8_t old = pprog_;
  // EPGM takes effect only in a write after the one that set EELAT, and drops with it.
  if ((old & kPprogEelat) == 0 || (value & kPprogEelat) == 0) value &= ~kPprogEpgm;
  pprog_ = value;
  if ((old & kPprogEpgm) == 0 && (value & kPprogEpgm) != 0) pulse_start_ = now;
  bool changed = false;
  if ((old & kPprogEpgm) != 0 && (value & kPprogEpgm) == 0) {
    if (now - pulse_start_ >= threshold_) {
      changed = ApplyPulse(old, special_mode);
    } else {
      ++short_pulses_;
    }
  }
  if ((pprog_ & kPprogEelat) == 0) latched_ = false;
  return changed;
}

// Returns whether an array offset lies in a block that BPROT protects (E2 only).
bool Eeprom::BlockProtected(unsigned offset) const {
  if (part_ != Part::kE2) return false;
  unsigned block = 3;
  if (offset < 0x20) {
    block = 0;
  } else if (offset < 0x60) {
    block = 1;
  } else if (offset < 0xE0) {
    block = 2;
  }
  return (bprot_ >> block & 1) != 0;
}

// Applies a long-enough pulse to the latched target; returns whether cells changed.
bool Eeprom::ApplyPulse(uint8_t mode, bool special_mode) {
  if (!latched_) return false;
  const bool erase = (mode & kPprogErase) != 0;
  const bool byte = (mode & kPprogByte) != 0;
  const bool row = !byte && (mode & kPprogRow) != 0;
  const bool bulk = erase && !byte && !row;
  const bool config_writable = special_mode && !(part_ == Part::kE2 && (bprot_ & kBprotPtcon) != 0);
  const uint8_t old_config = config_cell_;
  const std::vector<uint8_t> old_cells = cells_;

  const bool at_config = latched_address_ == kConfigAddress;
  const bool in_array =
      latched_address_ >= base_ && static_cast<unsigned>(latched_address_ - base_) < cells_.size();
  if (at_config) {
    if (config_writable) {
      config_cell_ = erase ? 0xFF : static_cast<uint8_t>(config_cell_ & latched_data_);
    }
    // A bulk erase addressed to CONFIG erases the array as well.
    if (bulk) {
      for (unsigned i = 0; i < cells_.size(); ++i) {
        if (!BlockProtected(i)) cells_[i] = 0xFF;
      }
    }
  } else if (in_array && (config_latched_ & 1) != 0) {
    const unsigned offset = latched_address_ - base_;
    if (!erase) {
      if (!BlockProtected(offset)) cells_[offset] &= latched_data_;
    } else if (byte) {
      if (!BlockProtected(offset)) cells_[offset] = 0xFF;
    } else {
      const unsigned first = row ? offset & ~0x0Fu : 0;
      const unsigned last = row ? first + 16 : static_cast<unsigned>(cells_.size());
      for (unsigned i = first; i < last; ++i) {
        if (!BlockProtected(i)) cells_[i] = 0xFF;
      }
    }
  }
  return config_cell_ != old_config || cells_ != old_cells;
}

// Writes BPROT: protection can always be added, removed only while allowed.
void Eeprom::WriteBprot(uint8_t value, bool protected_writable) {
  if (part_ != Part::kE2) return;
  value &= 0x1F;
  bprot_ = protected_writable ? value : static_cast<uint8_t>(bprot_ | value);
}

}  // namespace morva::sim
