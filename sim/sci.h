// The serial communications interface ($102B-$102F): BAUD, SCCR1, SCCR2, SCSR, SCDR.
// The transmitter is double-buffered and puts frames on the TxD line at the BAUD rate;
// the receiver samples the RxD line at its own rate, so speed mismatches garble bytes
// as on the chip. Flags clear by the published sequences (read SCSR, then SCDR).
#pragma once

#include <cstdint>
#include <optional>

#include "serial_line.h"

namespace morva::sim {

// SCSR bits.
constexpr uint8_t kScsrTdre = 0x80;
constexpr uint8_t kScsrTc = 0x40;
constexpr uint8_t kScsrRdrf = 0x20;
constexpr uint8_t kScsrIdle = 0x10;
constexpr uint8_t kScsrOr = 0x08;
constexpr uint8_t kScsrNf = 0x04;
constexpr uint8_t kScsrFe = 0x02;
// SCCR2 bits.
constexpr uint8_t kSccr2Tie = 0x80;
constexpr uint8_t kSccr2Tcie = 0x40;
constexpr uint8_t kSccr2Rie = 0x20;
constexpr uint8_t kSccr2Ilie = 0x10;
constexpr uint8_t kSccr2Te = 0x08;
constexpr uint8_t kSccr2Re = 0x04;
constexpr uint8_t kSccr2Sbk = 0x01;

// Register offsets within the SCI's five bytes.
enum SciRegister : unsigned { kBaud = 0, kSccr1 = 1, kSccr2 = 2, kScsr = 3, kScdr = 4 };

// Returns the E cycles per bit that a BAUD register value selects.
double SciBitTimeFor(uint8_t baud);

// Told about every character the SCI sends and receives (for the serial trace).
class SciObserver {
 public:
  virtual ~SciObserver() = default;
  virtual void OnSciTransmit(uint8_t value, bool is_break, double time) = 0;
  virtual void OnSciReceive(const ReceivedCharacter& character, bool stored) = 0;
};

class Sci {
 public:
  void SetObserver(SciObserver* observer) { observer_ = observer; }
  // Puts the SCI into its reset state at time `now` (both wires stay as they are).
  void Reset(double now);
  uint8_t Read(unsigned offset, double now);
  void Write(unsigned offset, uint8_t value, double now);
  // Returns the register value without the side effects of a read.
  uint8_t Peek(unsigned offset, double now) const;
  // Completes transmissions and receptions up to `now`.
  void Advance(double now);
  // Returns the earliest time after which Advance has work or a status bit changes by
  // itself (a frame ends on TxD, a character's stop bit is sampled, the line turns
  // idle); infinity when nothing is under way.
  double NextEvent(double now) const;
  // Counts every change of state the SCI made by itself or by a read.
  uint64_t changes() const { return changes_; }
  // Returns whether an enabled SCI interrupt condition holds.
  bool InterruptPending(double now) const;
  // Returns the E cycles per bit that the BAUD register selects.
  double BitTime() const;

  // The wire from the host (RxD) and to the host (TxD).
  SerialLine& rx_line() { return rx_line_; }
  SerialLine& tx_line() { return tx_line_; }
  const SerialLine& rx_line() const { return rx_line_; }
  const SerialLine& tx_line() const { return tx_line_; }
  // Tells the receiver that new frames were queued on RxD.
  void RxLineChanged() { next_receive_check_ = 0; }
  // Returns the byte waiting in the transmit buffer behind the shift register, if any.
  std::optional<uint8_t> BufferedByte() const {
    return tdr_full_ ? std::optional<uint8_t>(tdr_) : std::nullopt;
  }
  // Returns whether TxD is low at `now` (for PORTD reads).
  bool TxdLevel(double now) const { return tx_line_.Level(now); }

 private:
  void StartShift(double start);
  void Deliver(const ReceivedCharacter& character);
  uint8_t Status(double now) const;

  SciObserver* observer_{nullptr};
  SerialLine rx_line_;
  SerialLine tx_line_;
  LineReceiver receiver_;
  uint8_t baud_{0};
  uint8_t sccr1_{0};
  uint8_t sccr2_{0};
  uint8_t tdr_{0};
  bool tdr_full_{false};
  double shifter_busy_until_{0};
  bool last_frame_was_break_{false};
  uint8_t rdr_{0};
  uint8_t receive_flags_{0};  // RDRF, IDLE, OR, NF, FE
  uint8_t armed_flags_{0};    // receive flags seen by the last SCSR read
  double idle_due_{-1};       // when IDLE is set if no new character starts
  double next_receive_check_{0};
  uint64_t changes_{0};
};

}  // namespace morva::sim
