// The wire waveform and the sampling receiver.
#include "serial_line.h"

namespace morva::sim {
namespace {

// Frames queued back to back share their boundary time; this absorbs rounding.
constexpr double kTimeTolerance = 1e-6;

}  // namespace

// Queues a start bit, eight data bits (LSB first) and a stop bit; returns the stop bit's end.
double SerialLine::SendCharacter(double earliest, double bit_time, uint8_t value) {
  LineFrame frame;
  frame.start = earliest > End() ? earliest : End();
  frame.bit_time = bit_time;
  frame.bits = static_cast<uint16_t>(value << 1 | 0x200);
  frame.bit_count = 10;
  Append(frame);
  return frame.End();
}

// Queues zero bits; returns their end.
double SerialLine::SendBreak(double earliest, double bit_time, unsigned bit_count) {
  LineFrame frame;
  frame.start = earliest > End() ? earliest : End();
  frame.bit_time = bit_time;
  frame.bits = 0;
  frame.bit_count = static_cast<uint8_t>(bit_count > 15 ? 15 : bit_count);
  Append(frame);
  return frame.End();
}

// Queues a frame and measures its spaces.
void SerialLine::Append(const LineFrame& frame) {
  frames_.push_back(frame);
  TrackSpaces(frame);
}

// Measures how long the line stays low across frames, noting each long space's end.
void SerialLine::TrackSpaces(const LineFrame& frame) {
  if (frame.start > tracked_end_ + kTimeTolerance) low_since_.reset();  // idle gap: high
  for (unsigned k = 0; k < frame.bit_count; ++k) {
    const double t = frame.start + k * frame.bit_time;
    const bool high = (frame.bits >> k & 1) != 0;
    if (!high && !low_since_) low_since_ = t;
    if (high && low_since_) {
      if (long_space_length_ > 0 && t - *low_since_ >= long_space_length_) {
        long_space_ends_.push_back(t);
      }
      low_since_.reset();
    }
  }
  tracked_end_ = frame.End();
}

// Returns the end of the earliest long space that is over by `now`, once.
std::optional<double> SerialLine::TakeLongSpace(double now) {
  // A space still open at the end of the queue closes when the idle line follows it.
  if (low_since_ && now >= tracked_end_ && long_space_length_ > 0 &&
      tracked_end_ - *low_since_ >= long_space_length_) {
    long_space_ends_.push_back(tracked_end_);
    low_since_.reset();
  }
  if (long_space_ends_.empty() || long_space_ends_.front() > now) return std::nullopt;
  const double end = long_space_ends_.front();
  long_space_ends_.pop_front();
  return end;
}

// The end of the earliest long space queued, or of the space still open at the end of
// the queue once it is long enough.
std::optional<double> SerialLine::NextLongSpaceEnd() const {
  std::optional<double> next;
  if (!long_space_ends_.empty()) next = long_space_ends_.front();
  if (low_since_ && long_space_length_ > 0 && tracked_end_ - *low_since_ >= long_space_length_ &&
      (!next || tracked_end_ < *next)) {
    next = tracked_end_;
  }
  return next;
}

// Returns the level of the line at t: mark (true) outside the queued frames.
bool SerialLine::Level(double t) const {
  for (const LineFrame& frame : frames_) {
    if (t < frame.start) return true;
    if (t < frame.End()) {
      const auto k = static_cast<unsigned>((t - frame.start) / frame.bit_time);
      return (frame.bits >> (k < frame.bit_count ? k : frame.bit_count - 1) & 1) != 0;
    }
  }
  return true;
}

// Returns the first mark-to-space transition at or after t, if one is queued.
std::optional<double> SerialLine::NextFallingEdge(double t) const {
  double previous_end = dropped_end_;
  bool previous_high = dropped_last_bit_;
  for (const LineFrame& frame : frames_) {
    if (frame.End() > t) {
      // The level just before the frame: idle high after a gap, else the previous stop bit.
      bool level = frame.start > previous_end + kTimeTolerance ? true : previous_high;
      for (unsigned k = 0; k < frame.bit_count; ++k) {
        const bool bit = (frame.bits >> k & 1) != 0;
        const double edge = frame.start + k * frame.bit_time;
        if (level && !bit && edge >= t - kTimeTolerance) return edge;
        level = bit;
      }
    }
    previous_end = frame.End();
    previous_high = frame.LastBit();
  }
  return std::nullopt;
}

// Forgets frames that ended before t, keeping what the next edge search needs.
void SerialLine::DropBefore(double t) {
  while (!frames_.empty() && frames_.front().End() < t) {
    dropped_end_ = frames_.front().End();
    dropped_last_bit_ = frames_.front().LastBit();
    frames_.pop_front();
  }
}

// Forgets every frame and space.
void SerialLine::Clear() {
  frames_.clear();
  dropped_last_bit_ = true;
  low_since_.reset();
  long_space_ends_.clear();
}

// Samples the next character: start bit verified at its middle, data bits and the stop
// bit at theirs. A start bit that reads high again was noise: hunt on from there.
std::optional<ReceivedCharacter> LineReceiver::Receive(const SerialLine& line, double now,
                                                       double bit_time) {
  for (;;) {
    const std::optional<double> edge = line.NextFallingEdge(hunt_from_);
    if (!edge) return std::nullopt;
    if (*edge + 9.5 * bit_time > now) return std::nullopt;
    if (line.Level(*edge + 0.5 * bit_time)) {
      hunt_from_ = *edge + 0.5 * bit_time;
      continue;
    }
    ReceivedCharacter character;
    for (unsigned k = 0; k < 8; ++k) {
      if (line.Level(*edge + (k + 1.5) * bit_time)) character.value |= static_cast<uint8_t>(1 << k);
    }
    character.stop_time = *edge + 9.5 * bit_time;
    character.framing_error = !line.Level(character.stop_time);
    hunt_from_ = character.stop_time;
    return character;
  }
}

}  // namespace morva::sim
