// The main timer: TCNT counting at E / prescaler from reset, the five output compares
// setting their TFLG1 flags when TCNT matches, the overflow and real-time interrupt flags
// in TFLG2, and the masks that turn the flags into interrupts. Flags clear by writing 1.
#pragma once

#include <cstdint>

namespace morva::sim {

// TFLG1 bits.
constexpr uint8_t kTflg1Oc1f = 0x80;
constexpr uint8_t kTflg1Oc4f = 0x10;
// TFLG2 bits.
constexpr uint8_t kTflg2Tof = 0x80;
constexpr uint8_t kTflg2Rtif = 0x40;

constexpr uint64_t kNoTimerEvent = UINT64_MAX;

class Timer {
 public:
  void Reset(uint64_t now);
  // Register access by offset in the register block ($0B-$27).
  uint8_t Read(unsigned offset, uint64_t now) const;
  // `protected_writable` lets the time-protected prescaler bits of TMSK2 change.
  void Write(unsigned offset, uint8_t value, uint64_t now, bool protected_writable);
  // Sets the flags of compares and overflows that happened up to `now`.
  void Advance(uint64_t now);
  // Returns the first E cycle after `now` at which a flag whose interrupt is enabled
  // would be set, or kNoTimerEvent. Flags nobody can see yet need no event: a read
  // works them out for its own moment.
  uint64_t NextInterruptEvent(uint64_t now) const;
  // Returns the vector of the highest-priority enabled timer interrupt, or 0.
  uint16_t PendingVector() const;
  // Returns TCNT at `now`.
  uint16_t Counter(uint64_t now) const { return static_cast<uint16_t>(Ticks(now)); }

 private:
  // The TFLG1 and TFLG2 values at `now`, with the events since the last Advance.
  void FlagsAt(uint64_t now, uint8_t& tflg1, uint8_t& tflg2) const;
  // Returns the first E cycle at which the counter reaches `ticks`.
  uint64_t CycleOfTick(uint64_t ticks) const {
    return base_cycle_ + (ticks - base_ticks_) * Prescale();
  }
  uint64_t Ticks(uint64_t now) const { return base_ticks_ + (now - base_cycle_) / Prescale(); }
  // PR1:PR0 = 00, 01, 10, 11 divide E by 1, 4, 8, 16.
  unsigned Prescale() const { return kPrescale[tmsk2_ & 3]; }
  static constexpr unsigned kPrescale[4] = {1, 4, 8, 16};

  uint64_t base_cycle_{0};
  uint64_t base_ticks_{0};
  uint64_t last_ticks_{0};
  uint64_t last_cycle_{0};
  uint64_t rti_next_{0};
  uint16_t compare_[5]{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  uint16_t capture_[3]{0xFFFF, 0xFFFF, 0xFFFF};
  uint8_t tctl1_{0};
  uint8_t tctl2_{0};
  uint8_t tmsk1_{0};
  uint8_t tflg1_{0};
  uint8_t tmsk2_{0};
  uint8_t tflg2_{0};
  uint8_t pactl_{0};
  uint8_t pacnt_{0};
  uint8_t oc1m_{0};
  uint8_t oc1d_{0};
};

}  // namespace morva::sim
