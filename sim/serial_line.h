// One direction of a serial wire as a waveform in simulated time, and a receiver that
// samples it the way a UART does: it waits for a falling edge, then samples each bit in
// its middle at its own bit time. A byte sent at one speed and received at another is
// decoded exactly as real hardware would garble it ($FF at 1200 baud reaches a 7812-baud
// receiver as $C0), and long spaces are measured for boards that reset on a break.
// Times are in E cycles (double, because bit times are not whole cycles).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace morva::sim {

// One character (or break character) on the wire: start bit, data bits, stop bit.
struct LineFrame {
  double start{0};
  double bit_time{0};
  uint16_t bits{0};  // bit k is the line level during bit k (bit 0 is the start bit)
  uint8_t bit_count{10};
  double End() const { return start + bit_time * bit_count; }
  bool LastBit() const { return (bits >> (bit_count - 1) & 1) != 0; }
};

class SerialLine {
 public:
  // Queues a character at or after `earliest` (right behind the previous frame);
  // returns the time its stop bit ends.
  double SendCharacter(double earliest, double bit_time, uint8_t value);
  // Queues a space of `bit_count` zero bits; returns its end.
  double SendBreak(double earliest, double bit_time, unsigned bit_count);
  // Returns the end of the last queued frame (the line is idle high after it).
  double End() const { return frames_.empty() ? dropped_end_ : frames_.back().End(); }
  bool Empty() const { return frames_.empty(); }
  size_t Size() const { return frames_.size(); }
  // Returns the line level (true = mark) at time t.
  bool Level(double t) const;
  // Returns the first falling edge at or after t among the queued frames.
  std::optional<double> NextFallingEdge(double t) const;
  // Forgets frames that ended before t.
  void DropBefore(double t);
  // Forgets every frame but the last (when no edge is queued, the earlier frames of a
  // space cannot matter to a receiver any more).
  void DropAllButLast() {
    if (frames_.size() > 1) DropBefore(frames_.back().start);
  }
  // Forgets everything (a reset of the wire's ends).
  void Clear();

  // The minimum length of a space that counts as a break for the reset circuit.
  void SetLongSpaceLength(double cycles) { long_space_length_ = cycles; }
  // Returns when TakeLongSpace will next have a space to give, or nullopt.
  std::optional<double> NextLongSpaceEnd() const;
  // Returns and forgets the end time of the earliest long space that ended by `now`.
  std::optional<double> TakeLongSpace(double now);

 private:
  void Append(const LineFrame& frame);
  void TrackSpaces(const LineFrame& frame);

  std::deque<LineFrame> frames_;
  double dropped_end_{0};
  bool dropped_last_bit_{true};
  double long_space_length_{0};
  std::optional<double> low_since_;
  double tracked_end_{0};
  std::deque<double> long_space_ends_;
};

// What a receiver made of one character time.
struct ReceivedCharacter {
  uint8_t value{0};
  bool framing_error{false};  // the stop bit was sampled low (a break reads $00 with FE)
  double stop_time{0};        // when the stop bit was sampled
};

class LineReceiver {
 public:
  // Returns the next character whose stop bit was sampled by `now`, sampling at
  // `bit_time` E cycles per bit; nullopt while none is complete.
  std::optional<ReceivedCharacter> Receive(const SerialLine& line, double now, double bit_time);
  // Ignores the line before t (the receiver was reset or switched on at t).
  void Restart(double t) { hunt_from_ = t; }
  // Returns the time before which the receiver no longer looks at the line.
  double HuntFrom() const { return hunt_from_; }

 private:
  double hunt_from_{0};
};

}  // namespace morva::sim
