// Timer registers and compare logic.
#include "timer.h"

#include "cpu.h"

namespace morva::sim {
namespace {

// Real-time interrupt period at RTR = 0: E / 2^13.
constexpr uint64_t kRtiBasePeriod = 8192;

// Returns whether TCNT passed `value` while counting from `from` (exclusive) to `to`.
bool CounterPassed(uint64_t from, uint64_t to, uint16_t value) {
  if (to <= from) return false;
  if (to - from >= 0x10000) return true;
  const auto distance = static_cast<uint16_t>(value - static_cast<uint16_t>(from + 1));
  return distance < to - from;
}

// Returns the real-time interrupt period that PACTL's RTR bits select.
uint64_t RtiPeriod(uint8_t pactl) {
  return kRtiBasePeriod << (pactl & 3);
}

}  // namespace

// Clears the counter, flags and masks; the compare registers go to $FFFF.
void Timer::Reset(uint64_t now) {
  *this = Timer{};
  base_cycle_ = now;
  last_cycle_ = now;
  rti_next_ = now + kRtiBasePeriod;
}

// Returns a timer register; TCNT and the compare and capture registers are 16 bits wide.
uint8_t Timer::Read(unsigned offset, uint64_t now) const {
  switch (offset) {
    case 0x0B:
      return 0;  // CFORC reads zero
    case 0x0C:
      return oc1m_;
    case 0x0D:
      return oc1d_;
    case 0x0E:
      return static_cast<uint8_t>(Counter(now) >> 8);
    case 0x0F:
      return static_cast<uint8_t>(Counter(now));
    case 0x10:
    case 0x12:
    case 0x14:
      return static_cast<uint8_t>(capture_[(offset - 0x10) / 2] >> 8);
    case 0x11:
    case 0x13:
    case 0x15:
      return static_cast<uint8_t>(capture_[(offset - 0x10) / 2]);
    case 0x20:
      return tctl1_;
    case 0x21:
      return tctl2_;
    case 0x22:
      return tmsk1_;
    case 0x23: {
      uint8_t tflg1 = 0, tflg2 = 0;
      FlagsAt(now, tflg1, tflg2);
      return tflg1;
    }
    case 0x24:
      return tmsk2_;
    case 0x25: {
      uint8_t tflg1 = 0, tflg2 = 0;
      FlagsAt(now, tflg1, tflg2);
      return tflg2;
    }
    case 0x26:
      return pactl_;
    case 0x27:
      return pacnt_;
    default:
      if (offset >= 0x16 && offset <= 0x1F) {
        const uint16_t value = compare_[(offset - 0x16) / 2];
        return static_cast<uint8_t>((offset & 1) == 0 ? value >> 8 : value);
      }
      return 0;
  }
}

// Writes a timer register; writes to TCNT and the capture registers are ignored.
void Timer::Write(unsigned offset, uint8_t value, uint64_t now, bool protected_writable) {
  Advance(now);
  switch (offset) {
    case 0x0C:
      oc1m_ = value;
      return;
    case 0x0D:
      oc1d_ = value;
      return;
    case 0x20:
      tctl1_ = value;
      return;
    case 0x21:
      tctl2_ = value;
      return;
    case 0x22:
      tmsk1_ = value;
      return;
    case 0x23:
      tflg1_ = static_cast<uint8_t>(tflg1_ & ~value);
      return;
    case 0x24: {
      uint8_t prescaler = tmsk2_ & 3;
      if (protected_writable) prescaler = value & 3;
      if (prescaler != (tmsk2_ & 3)) {
        base_ticks_ = Ticks(now);
        base_cycle_ = now;
      }
      tmsk2_ = static_cast<uint8_t>((value & 0xF0) | prescaler);
      return;
    }
    case 0x25:
      tflg2_ = static_cast<uint8_t>(tflg2_ & ~value);
      return;
    case 0x26:
      pactl_ = value;
      return;
    case 0x27:
      pacnt_ = value;
      return;
    default:
      if (offset >= 0x16 && offset <= 0x1F) {
        uint16_t& compare = compare_[(offset - 0x16) / 2];
        compare = (offset & 1) == 0 ? static_cast<uint16_t>((compare & 0x00FF) | value << 8)
                                    : static_cast<uint16_t>((compare & 0xFF00) | value);
      }
      return;
  }
}

// Works out OCxF, TOF and RTIF as they stand at `now`, without moving the timer on.
void Timer::FlagsAt(uint64_t now, uint8_t& tflg1, uint8_t& tflg2) const {
  tflg1 = tflg1_;
  tflg2 = tflg2_;
  if (now <= last_cycle_) return;
  const uint64_t ticks = Ticks(now);
  if (ticks != last_ticks_) {
    for (unsigned i = 0; i < 5; ++i) {
      if (CounterPassed(last_ticks_, ticks, compare_[i])) tflg1 |= static_cast<uint8_t>(0x80 >> i);
    }
    if ((ticks >> 16) != (last_ticks_ >> 16)) tflg2 |= kTflg2Tof;
  }
  if (now >= rti_next_) tflg2 |= kTflg2Rtif;
}

// Sets OCxF, TOF and RTIF for every event between the last call and `now`.
void Timer::Advance(uint64_t now) {
  if (now <= last_cycle_) return;
  FlagsAt(now, tflg1_, tflg2_);
  last_cycle_ = now;
  last_ticks_ = Ticks(now);
  if (now >= rti_next_) {
    const uint64_t period = RtiPeriod(pactl_);
    rti_next_ += ((now - rti_next_) / period + 1) * period;
  }
}

// The earliest moment an enabled timer interrupt's flag gets set, if any flag can.
uint64_t Timer::NextInterruptEvent(uint64_t now) const {
  uint8_t tflg1 = 0, tflg2 = 0;
  FlagsAt(now, tflg1, tflg2);
  uint64_t next = kNoTimerEvent;
  const auto consider = [&next](uint64_t cycle) {
    if (cycle < next) next = cycle;
  };
  if ((tmsk2_ & kTflg2Rtif) != 0 && (tflg2 & kTflg2Rtif) == 0) consider(rti_next_);
  const uint64_t ticks = now > last_cycle_ ? Ticks(now) : last_ticks_;
  if ((tmsk2_ & kTflg2Tof) != 0 && (tflg2 & kTflg2Tof) == 0) {
    consider(CycleOfTick((ticks | 0xFFFF) + 1));
  }
  for (unsigned i = 0; i < 5; ++i) {
    const auto bit = static_cast<uint8_t>(0x80 >> i);
    if ((tmsk1_ & bit) == 0 || (tflg1 & bit) != 0) continue;
    const auto distance = static_cast<uint16_t>(compare_[i] - static_cast<uint16_t>(ticks + 1));
    consider(CycleOfTick(ticks + 1 + distance));
  }
  return next;
}

// Returns the vector of the highest-priority timer flag whose interrupt is enabled, or 0.
uint16_t Timer::PendingVector() const {
  if ((tflg2_ & tmsk2_ & kTflg2Rtif) != 0) return 0xFFF0;
  const uint8_t compares = tflg1_ & tmsk1_;
  if (compares != 0) {
    // Input captures IC1-IC3 (bits 2-0) outrank the compares OC1-OC5 (bits 7-3).
    for (unsigned bit = 0; bit < 3; ++bit) {
      if ((compares & (0x04 >> bit)) != 0) return static_cast<uint16_t>(0xFFEE - 2 * bit);
    }
    for (unsigned i = 0; i < 5; ++i) {
      if ((compares & (0x80 >> i)) != 0)
        return static_cast<uint16_t>(kVectorOutputCompare1 - 2 * i);
    }
  }
  if ((tflg2_ & tmsk2_ & kTflg2Tof) != 0) return kVectorTimerOverflow;
  return 0;
}

}  // namespace morva::sim
