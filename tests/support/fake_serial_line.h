// Scripted serial lines for the unit tests and fuzzers of the target link and the
// debugger. QueuedSerialLine is what every far end shares: the bytes it has sent to the
// PC, each readable from a moment of the fake clock on, and the modem lines as set.
// FakeSerialLine records every byte sent with the line speed in force and lets a test
// react to each byte (a fake talker or bootloader).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/serial_device.h"

namespace morva::testing {

class QueuedSerialLine : public SerialLine {
 public:
  explicit QueuedSerialLine(FakeClock& clock) : clock_(clock) {}

  // Queues a byte that can be read from `delay_ms` after now on (and not before the
  // bytes queued ahead of it).
  void Queue(uint8_t byte, int64_t delay_ms = 0) {
    pending_.push_back({byte, clock_.NowMilliseconds() + delay_ms});
  }
  size_t QueuedCount() const { return pending_.size(); }
  // Forgets every byte queued, due or not (a line that breaks off).
  void ClearQueue() { pending_.clear(); }

  size_t Read(std::span<uint8_t> destination) override {
    size_t count = 0;
    while (count < destination.size() && Due()) {
      destination[count++] = pending_.front().byte;
      pending_.pop_front();
    }
    return count;
  }
  // A byte still on its way is not dropped: it has not arrived yet.
  void DropInput() override {
    while (Due()) pending_.pop_front();
  }
  void SetModemLines(uint8_t bits, bool on) override {
    modem = on ? static_cast<uint8_t>(modem | bits) : static_cast<uint8_t>(modem & ~bits);
  }
  uint8_t ModemLines() override { return modem; }
  int Descriptor() const override { return -1; }
  void WaitReadable(int) override {}

  uint8_t modem{0};

 private:
  struct Pending {
    uint8_t byte;
    int64_t at_ms;
  };
  bool Due() const {
    return !pending_.empty() && pending_.front().at_ms <= clock_.NowMilliseconds();
  }

  FakeClock& clock_;
  std::deque<Pending> pending_;
};

struct SentByte {
  uint8_t byte;
  uint32_t baud;
};

class FakeSerialLine : public QueuedSerialLine {
 public:
  explicit FakeSerialLine(FakeClock& clock) : QueuedSerialLine(clock) {}

  // Queues bytes that can be read from `delay_ms` after now on.
  void Arrive(std::vector<uint8_t> bytes, int64_t delay_ms = 0) {
    for (uint8_t byte : bytes) Queue(byte, delay_ms);
  }
  std::vector<uint8_t> SentBytes() const {
    std::vector<uint8_t> bytes;
    for (const SentByte& sent : sent) bytes.push_back(sent.byte);
    return bytes;
  }

  void Open() override {
    ++opens;
    open = open || open_problem.reason == SerialOpenProblem::Reason::kNone;
  }
  void Close() override { ++closes, open = false; }
  void SetLineParameters(uint32_t baud_in, int data_bits_in, Parity parity_in,
                         int stop_bits_in) override {
    baud = baud_in;
    data_bits = data_bits_in;
    parity = static_cast<int>(parity_in);
    stop_bits = stop_bits_in;
    ++parameter_changes;
  }
  void Write(uint8_t byte) override {
    sent.push_back({byte, baud});
    if (on_write) on_write(byte);
  }
  void DropInput() override {
    ++drops;
    QueuedSerialLine::DropInput();
  }
  bool IsOpen() const override { return open; }
  SerialOpenProblem OpenProblem() const override {
    return open ? SerialOpenProblem() : open_problem;
  }

  std::vector<SentByte> sent;
  std::function<void(uint8_t)> on_write;
  uint32_t baud{0};
  int data_bits{0};
  int parity{-1};
  int stop_bits{0};
  int parameter_changes{0};
  int opens{0};
  int closes{0};
  int drops{0};
  bool open{false};
  SerialOpenProblem open_problem;  // when it has a reason, Open fails with it
};

}  // namespace morva::testing
