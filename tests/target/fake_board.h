// A scripted 68HC11 board behind a FakeSerialLine: the reset request, the bootloader's
// echoed download, the EEPROM loader's CONFIG, "X" and "C" replies and the talker's
// answers to "Q", "I", "B", "D" and "L" (with the EEPROM writer's exchange). Faults can
// be switched on to reach every failure of the link.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "support/fake_serial_line.h"
#include "target/hc11_images.h"

namespace morva::testing {

// Plays the chip's end of the serial line one byte at a time. Each byte written to the line
// reaches OnByte, where a state machine picks the meaning and queues the reply with Arrive. A
// reset leads through the loader's 256 bytes to the talker download and then to the talker, whose
// commands branch off and come back. BoardScript bends single steps of that path, and the public
// counters, memory and writer records let a test see what the board did. They survive a reset.
struct BoardScript {
  bool talker_running{false};  // a talker answers from the start
  bool announces{true};        // the bootloader answers a reset
  uint8_t config{0x0D};
  uint8_t config_after_switch_on{0x0D};
  bool config_after_probe{true};  // "Q" gets CONFIG after "S"
  int loader_echo_wrong_at{-1};   // index of a loader byte echoed wrongly
  bool loader_sends_config{true};
  std::optional<uint8_t> switched_on_reply{'X'};  // after switching EEON on
  std::optional<uint8_t> erased_reply{'C'};
  int talker_echo_wrong_at{-1};
  size_t talker_length{0};
  int writer_stops_after{-1};  // the writer answers this many data bytes, then falls silent
  bool writer_echo_wrong{false};
};

class FakeBoard {
 public:
  // The line's callback holds this object's address, so the board must not be copied or moved, and
  // must outlive the last write to the line.
  FakeBoard(FakeSerialLine& line, BoardScript script) : line_(line), script_(script) {
    line_.on_write = [this](uint8_t byte) { OnByte(byte); };
    if (script_.talker_running) state_ = State::kTalker;
  }

  std::vector<uint8_t> eeprom_writes;  // data bytes the writer received
  std::vector<uint16_t> writer_addresses;
  std::array<uint8_t, 0x10000> memory = ErasedMemory();  // what the chip holds
  int loads{0};                                          // of the EEPROM writer
  int reads{0};                                          // of the memory reader
  int ram_loads{0};                                      // of the RAM writer
  int resets{0};

 private:
  enum class State {
    kOff,
    kBootWait,
    kLoader,
    kLoaderHang,
    kTalkerDownload,
    kTalker,
    kCommandCount,
    kCommandBytes,
    kCommandArgument,
    kWriterAddressLow,
    kWriterAddressHigh,
    kWriterCount,
    kWriterData,
  };

  void OnByte(uint8_t byte) {
    // At 110 baud a zero byte holds the line low for about 82 ms (nine bit times), which stands
    // for the break that resets the board. It works from whatever state the board is in; other
    // bytes at this speed are lost.
    if (line_.baud == 110) {
      if (byte == 0) Reset();
      return;
    }
    switch (state_) {
      case State::kOff:
      case State::kLoaderHang:
        break;
      case State::kBootWait:
        // The start byte is neither echoed nor counted, so index 0 of loader_echo_wrong_at is the
        // first loader byte.
        if (byte == 0xFF && line_.baud == 1200) {
          state_ = State::kLoader;
          count_ = 0;
        } else if (byte == 0x00) {
          state_ = State::kTalker;
        }
        break;
      case State::kLoader:
        line_.Arrive(
            {count_ == script_.loader_echo_wrong_at ? static_cast<uint8_t>(byte ^ 1) : byte});
        // Counted after the echo, so the echo of byte 256 is queued ahead of CONFIG. The line
        // delivers strictly in queue order.
        if (++count_ == 256) LoaderStarts();
        break;
      case State::kTalkerDownload:
        line_.Arrive(
            {count_ == script_.talker_echo_wrong_at ? static_cast<uint8_t>(byte ^ 1) : byte});
        // A talker_length left at 0 is never matched, because the count is already 1 here; a test
        // that downloads the talker has to set it.
        if (static_cast<size_t>(++count_) == script_.talker_length) state_ = State::kTalker;
        break;
      case State::kTalker:
        TalkerCommand(byte);
        break;
      case State::kCommandCount:
        // "I" uses the low four bits only: 0x13 announces 3 bytes, and 0x10 none, which ends the
        // command without a reply.
        expected_ = command_ == 'I' ? (byte & 0x0F) : byte;
        count_ = 0;
        loaded_.clear();
        state_ = expected_ == 0 ? State::kTalker : State::kCommandBytes;
        break;
      case State::kCommandBytes:
        line_.Arrive({byte});
        loaded_.push_back(byte);
        if (++count_ == expected_) CommandComplete();
        break;
      case State::kCommandArgument:
        line_.Arrive(std::vector<uint8_t>(64, command_ == 'D' ? 0x10 : 0x00), 5);
        state_ = State::kTalker;
        break;
      case State::kWriterAddressLow:
        address_ = byte;
        state_ = State::kWriterAddressHigh;
        break;
      case State::kWriterAddressHigh:
        // The writer's address comes low byte first: 0x10 then 0xB6 gives 0xB610.
        address_ = static_cast<uint16_t>(address_ | byte << 8);
        writer_addresses.push_back(address_);
        state_ = State::kWriterCount;
        break;
      case State::kWriterCount:
        line_.Arrive({byte});
        expected_ = byte;
        count_ = 0;
        state_ = State::kWriterData;
        break;
      case State::kWriterData:
        eeprom_writes.push_back(byte);
        ++answered_;
        // answered_ runs on across writer loads and resets. With writer_stops_after = 3 the fourth
        // byte is still recorded in eeprom_writes, but memory stays as it was and the board is
        // silent until a reset.
        if (script_.writer_stops_after >= 0 && answered_ > script_.writer_stops_after) {
          state_ = State::kOff;
          break;
        }
        // A cell that does not take holds the complement.
        memory[static_cast<uint16_t>(address_ + count_)] =
            script_.writer_echo_wrong ? static_cast<uint8_t>(~byte) : byte;
        // The reply is read back from memory, so a wrong echo and a later memory read agree: 0x0D
        // sent with writer_echo_wrong gives 0xF2 in both.
        line_.Arrive({memory[static_cast<uint16_t>(address_ + count_)]}, 10);
        if (++count_ == expected_) state_ = State::kTalker;
        break;
    }
  }

  void Reset() {
    ++resets;
    // The first reset reports config; from the second on it is config_after_switch_on, as if the
    // loader had changed CONFIG in between.
    if (resets > 1) script_.config = script_.config_after_switch_on;
    state_ = State::kBootWait;
    if (script_.announces) line_.Arrive({0x00}, 100);  // the bootloader's break
  }

  void LoaderStarts() {
    if (!script_.loader_sends_config) {
      state_ = State::kLoaderHang;
      return;
    }
    line_.Arrive({script_.config}, 10);
    // Bit 0 of CONFIG tells whether the EEPROM is on. With 0x0C the loader sends its reply, if
    // scripted, and hangs until a reset; with 0x0D it goes on to take the talker.
    if (!(script_.config & 0x01)) {
      if (script_.switched_on_reply) line_.Arrive({*script_.switched_on_reply}, 40);
      state_ = State::kLoaderHang;
      return;
    }
    if (script_.erased_reply) line_.Arrive({*script_.erased_reply}, 40);
    state_ = State::kTalkerDownload;
    // Restarted so that talker_echo_wrong_at counts from the first talker byte.
    count_ = 0;
  }

  void TalkerCommand(uint8_t byte) {
    command_ = byte;
    switch (byte) {
      case 'Q':
        line_.Arrive({'S'});
        if (script_.config_after_probe) line_.Arrive({script_.config});
        break;
      case 'I':
      case 'L':
        state_ = State::kCommandCount;
        break;
      case 'B':
      case 'D':
        state_ = State::kCommandArgument;
        break;
      default:
        break;
    }
  }

  void CommandComplete() {
    if (command_ == 'L') {
      // No loaded code is executed: the program is recognised by its length, or by its first byte,
      // and its effect is imitated. A changed image size can therefore send a load down another
      // branch.
      if (static_cast<size_t>(expected_) == MemoryReaderImage().size()) {
        ++reads;
        // Operands inside the loaded code are high byte first, unlike the address the EEPROM
        // writer receives over the line.
        const uint16_t from = static_cast<uint16_t>(loaded_[kReaderAddressOffset] << 8 |
                                                    loaded_[kReaderAddressOffset + 1]);
        const int count = loaded_[kReaderCountOffset] == 0 ? 256 : loaded_[kReaderCountOffset];
        std::vector<uint8_t> bytes;
        for (int i = 0; i < count; ++i) bytes.push_back(memory[static_cast<uint16_t>(from + i)]);
        line_.Arrive(bytes, 5);
        state_ = State::kTalker;
        return;
      }
      // The RAM writer arrives with its data behind the code, hence longer than its image. The
      // byte at index image size + 2 lands at destination + 2.
      if (loaded_.size() > RamWriterImage().size() && loaded_[0] == RamWriterImage()[0]) {
        ++ram_loads;
        const uint16_t to = static_cast<uint16_t>(loaded_[kRamWriterDestinationOffset] << 8 |
                                                  loaded_[kRamWriterDestinationOffset + 1]);
        for (size_t i = RamWriterImage().size(); i < loaded_.size(); ++i) {
          memory[static_cast<uint16_t>(to + i - RamWriterImage().size())] = loaded_[i];
        }
        state_ = State::kTalker;
        return;
      }
      // Eleven bytes is the size of the RAM clear program, which ends without an exchange.
      // Whatever else gets here counts as the EEPROM writer and waits for an address.
      if (expected_ != 11) ++loads;
      state_ = expected_ == 11 ? State::kTalker : State::kWriterAddressLow;
      return;
    }
    line_.Arrive({'N', 0xD0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
    line_.Arrive(std::vector<uint8_t>(64, 0xAB), 5);
    state_ = State::kTalker;
  }

  static std::array<uint8_t, 0x10000> ErasedMemory() {
    std::array<uint8_t, 0x10000> erased;
    erased.fill(0xFF);
    return erased;
  }

  FakeSerialLine& line_;
  BoardScript script_;
  std::vector<uint8_t> loaded_;
  State state_{State::kOff};
  uint8_t command_{0};
  // Shared by the loader, talker, command and writer phases; each has to start it at 0.
  int count_{0};
  int expected_{0};
  int answered_{0};
  uint16_t address_{0};
};

}  // namespace morva::testing
