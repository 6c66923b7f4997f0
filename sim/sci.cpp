// SCI registers, transmitter and receiver.
#include "sci.h"

#include <limits>

namespace morva::sim {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr uint8_t kPrescalers[4] = {1, 3, 4, 13};

}  // namespace

// Returns the E cycles per bit of a BAUD value: SCP1:SCP0 in bits 5-4 choose the prescaler, SCR2-0
// in bits 2-0 the divider.
double SciBitTimeFor(uint8_t baud) {
  return 16.0 * kPrescalers[(baud >> 4) & 3] * (1u << (baud & 7));
}

// Returns the E cycles per bit of the current BAUD value.
double Sci::BitTime() const {
  return SciBitTimeFor(baud_);
}

// Sets the registers to their reset values and restarts the receiver at `now`.
void Sci::Reset(double now) {
  baud_ = 0;
  sccr1_ = 0;
  sccr2_ = 0;
  tdr_full_ = false;
  if (shifter_busy_until_ > now) shifter_busy_until_ = now;
  last_frame_was_break_ = false;
  receive_flags_ = 0;
  armed_flags_ = 0;
  idle_due_ = -1;
  receiver_.Restart(now);
  next_receive_check_ = 0;
}

// Returns SCSR as the CPU would read it at `now`.
uint8_t Sci::Status(double now) const {
  uint8_t status = receive_flags_;
  if (!tdr_full_) status |= kScsrTdre;
  if (!tdr_full_ && shifter_busy_until_ <= now && (sccr2_ & kSccr2Sbk) == 0) status |= kScsrTc;
  return status;
}

// Returns a register's value without the side effects of reading it.
uint8_t Sci::Peek(unsigned offset, double now) const {
  switch (offset) {
    case kBaud:
      return baud_;
    case kSccr1:
      return sccr1_;
    case kSccr2:
      return sccr2_;
    case kScsr:
      return Status(now);
    default:
      return rdr_;
  }
}

// Reads a register; reading SCSR arms the receive flags for clearing by an SCDR read.
uint8_t Sci::Read(unsigned offset, double now) {
  if (offset == kScsr) {
    Advance(now);
    armed_flags_ = receive_flags_;
    return Status(now);
  }
  if (offset == kScdr) {
    ++changes_;
    receive_flags_ = static_cast<uint8_t>(receive_flags_ & ~armed_flags_);
    armed_flags_ = 0;
    return rdr_;
  }
  return Peek(offset, now);
}

// Writes a register: SCDR loads the transmit buffer, SCCR2 switches TE, RE and SBK.
void Sci::Write(unsigned offset, uint8_t value, double now) {
  Advance(now);
  switch (offset) {
    case kBaud:
      baud_ = value;
      break;
    case kSccr1:
      sccr1_ = value;
      break;
    case kSccr2: {
      const uint8_t old = sccr2_;
      sccr2_ = value;
      if ((old & kSccr2Te) == 0 && (value & kSccr2Te) != 0) {
        // Enabling the transmitter first sends an idle preamble of one character time.
        const double start = shifter_busy_until_ > now ? shifter_busy_until_ : now;
        shifter_busy_until_ = start + 10 * BitTime();
      }
      if ((old & kSccr2Re) == 0 && (value & kSccr2Re) != 0) receiver_.Restart(now);
      if (shifter_busy_until_ <= now) StartShift(now);
      break;
    }
    case kScsr:
      break;  // read-only
    default:
      tdr_ = value;
      tdr_full_ = true;
      if (shifter_busy_until_ <= now) StartShift(now);
      break;
  }
}

// Loads the shift register at `start` with a break character or the buffered byte.
void Sci::StartShift(double start) {
  if ((sccr2_ & kSccr2Te) == 0) return;
  ++changes_;
  const double bit = BitTime();
  if ((sccr2_ & kSccr2Sbk) != 0) {
    shifter_busy_until_ = tx_line_.SendBreak(start, bit, 10);
    last_frame_was_break_ = true;
    if (observer_ != nullptr) observer_->OnSciTransmit(0, true, start);
    return;
  }
  if (!tdr_full_) return;
  // At least one stop bit follows a break before the next start bit.
  if (last_frame_was_break_) start += bit;
  last_frame_was_break_ = false;
  shifter_busy_until_ = tx_line_.SendCharacter(start, bit, tdr_);
  tdr_full_ = false;
  if (observer_ != nullptr) observer_->OnSciTransmit(tdr_, false, start);
}

// Stores a received character in SCDR, or flags an overrun when SCDR is still full.
void Sci::Deliver(const ReceivedCharacter& character) {
  ++changes_;
  const bool enabled = (sccr2_ & kSccr2Re) != 0;
  bool stored = false;
  if (enabled) {
    if ((receive_flags_ & kScsrRdrf) != 0) {
      receive_flags_ |= kScsrOr;  // the new character is lost, the old one stays
    } else {
      rdr_ = character.value;
      receive_flags_ = static_cast<uint8_t>((receive_flags_ & ~kScsrFe) | kScsrRdrf |
                                            (character.framing_error ? kScsrFe : 0));
      stored = true;
    }
    idle_due_ = character.stop_time + 10.5 * BitTime();
  }
  if (observer_ != nullptr) observer_->OnSciReceive(character, stored);
}

// Moves the transmitter and receiver on to `now`.
void Sci::Advance(double now) {
  while (shifter_busy_until_ <= now && (tdr_full_ || (sccr2_ & kSccr2Sbk) != 0) &&
         (sccr2_ & kSccr2Te) != 0) {
    const double before = shifter_busy_until_;
    StartShift(shifter_busy_until_);
    if (shifter_busy_until_ <= before) break;
  }
  if (now >= next_receive_check_) {
    const double bit = BitTime();
    while (auto character = receiver_.Receive(rx_line_, now, bit)) Deliver(*character);
    const std::optional<double> edge = rx_line_.NextFallingEdge(receiver_.HuntFrom());
    next_receive_check_ = edge ? *edge + 9.5 * bit : kNever;
    rx_line_.DropBefore(receiver_.HuntFrom() - 20 * bit);
    if (!edge) rx_line_.DropAllButLast();
  }
  if (idle_due_ >= 0 && now >= idle_due_) {
    const std::optional<double> edge = rx_line_.NextFallingEdge(idle_due_ - 10 * BitTime());
    if (!edge || *edge > idle_due_) receive_flags_ |= kScsrIdle;
    idle_due_ = -1;
    ++changes_;
  }
}

// The transmitter's next frame boundary (TC and TDRE follow it), the receiver's next
// sample of a stop bit and the idle check, whichever comes first.
double Sci::NextEvent(double now) const {
  double next = next_receive_check_;
  if ((sccr2_ & kSccr2Te) != 0 && shifter_busy_until_ > now && shifter_busy_until_ < next) {
    next = shifter_busy_until_;
  }
  if (idle_due_ >= 0 && idle_due_ < next) next = idle_due_;
  return next;
}

// Returns whether an enabled SCI interrupt source is set.
bool Sci::InterruptPending(double now) const {
  const uint8_t status = Status(now);
  return ((sccr2_ & kSccr2Tie) && (status & kScsrTdre)) ||
         ((sccr2_ & kSccr2Tcie) && (status & kScsrTc)) ||
         ((sccr2_ & kSccr2Rie) && (status & (kScsrRdrf | kScsrOr))) ||
         ((sccr2_ & kSccr2Ilie) && (status & kScsrIdle));
}

}  // namespace morva::sim
