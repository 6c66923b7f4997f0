// A scripted serial line for the target link's unit tests: it records every byte sent
// with the line speed in force, delivers replies at given times of the fake clock, and
// lets a test react to each byte sent (a fake talker or bootloader).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/serial_device.h"

namespace morva::testing {

struct SentByte {
  uint8_t byte;
  uint32_t baud;
};

class FakeSerialLine : public SerialLine {
 public:
  explicit FakeSerialLine(FakeClock& clock) : clock_(clock) {}

  // Queues bytes that can be read from `delay_ms` after now on.
  void Arrive(std::vector<uint8_t> bytes, int64_t delay_ms = 0) {
    for (uint8_t byte : bytes) pending_.push_back({byte, clock_.NowMilliseconds() + delay_ms});
  }
  std::vector<uint8_t> SentBytes() const {
    std::vector<uint8_t> bytes;
    for (const SentByte& sent : sent) bytes.push_back(sent.byte);
    return bytes;
  }

  void Open() override {
    ++opens;
    open = open || open_failure.empty();
  }
  void Close() override { ++closes, open = false; }
  void SetLineParameters(uint32_t baud_in, int data_bits_in, int parity_in,
                         int stop_bits_in) override {
    baud = baud_in;
    data_bits = data_bits_in;
    parity = parity_in;
    stop_bits = stop_bits_in;
    ++parameter_changes;
  }
  void Write(uint8_t byte) override {
    sent.push_back({byte, baud});
    if (on_write) on_write(byte);
  }
  size_t Read(std::span<uint8_t> destination) override {
    size_t count = 0;
    while (count < destination.size() && !pending_.empty() &&
           pending_.front().at_ms <= clock_.NowMilliseconds()) {
      destination[count++] = pending_.front().byte;
      pending_.pop_front();
    }
    return count;
  }
  void DropInput() override {
    ++drops;
    while (!pending_.empty() && pending_.front().at_ms <= clock_.NowMilliseconds()) {
      pending_.pop_front();
    }
  }
  void SetModemLines(uint8_t bits, bool on) override {
    modem = on ? (modem | bits) : (modem & ~bits);
  }
  uint8_t ModemLines() override { return modem; }
  int Descriptor() const override { return -1; }
  void WaitReadable(int) override {}
  bool IsOpen() const override { return open; }
  std::string OpenFailure() const override { return open ? std::string() : open_failure; }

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
  std::string open_failure;  // when not empty, Open fails with this reason
  uint8_t modem{0};

 private:
  struct Pending {
    uint8_t byte;
    int64_t at_ms;
  };
  FakeClock& clock_;
  std::deque<Pending> pending_;
};

}  // namespace morva::testing
