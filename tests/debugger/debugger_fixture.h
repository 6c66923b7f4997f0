// Shared pieces of the debugger tests: a frame on a fake console, a talker that replies
// from a script and records what it was sent, and helpers to lay out a listing and read
// the screen back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "debugger/debugger.h"
#include "frame/frame.h"
#include "platform/clock.h"
#include "platform/fake_console.h"

namespace morva::testing {

// A talker without a serial line: each ExecuteInstruction takes the next scripted reply
// (nothing scripted, or a scripted failure, answers -1) and records the record.
class ScriptedTalker : public StepTalker {
 public:
  void ReplyWith(const TalkerRegisters& registers) { replies_.push_back(registers); }
  void ReplyTaken(bool taken) {
    TalkerRegisters registers;
    registers.result_letter = taken ? kResultTaken : kResultNext;
    ReplyWith(registers);
  }
  void FailNext() { replies_.push_back(std::nullopt); }

  int ExecuteInstruction(const InstructionRecord& record, TalkerRegisters& reply) override {
    sent.push_back(record);
    if (replies_.empty() || !replies_.front()) {
      if (!replies_.empty()) replies_.pop_front();
      return -1;
    }
    reply = *replies_.front();
    replies_.pop_front();
    return 0;
  }
  int ResetTarget(uint8_t start_byte) override {
    reset_start_bytes.push_back(start_byte);
    return 0;
  }
  std::optional<uint16_t> ReportedStackPointer() const override { return reported_sp; }

  std::vector<InstructionRecord> sent;
  std::vector<uint8_t> reset_start_bytes;
  std::optional<uint16_t> reported_sp;  // what ReportedStackPointer gives

 private:
  std::deque<std::optional<TalkerRegisters>> replies_;
};

// The bytes of a sent record after its letter: count, then the code bytes.
inline std::vector<int> SentBytes(const InstructionRecord& record) {
  std::vector<int> bytes{record.count};
  for (int i = 0; i < record.count; ++i) bytes.push_back(record.bytes[i]);
  return bytes;
}

class DebuggerTest : public ::testing::Test {
 protected:
  DebuggerTest() : console_(clock_), frame_(console_, clock_) {}

  // Lays out the listing as the assembler leaves it: every byte a line feed, the lines
  // one after the other, and a NUL after the last code line's bytes. Lines count from 1.
  void SetListing(std::initializer_list<std::string> lines) {
    uint8_t* area = frame_.work_area.ListingArea();
    std::fill(area, area + kListingAreaSize, '\n');
    size_t position = 0;
    size_t end_of_code = 0;
    for (const std::string& line : lines) {
      std::copy(line.begin(), line.end(), area + position);
      position += line.size();
      if (!line.empty()) end_of_code = position;
      ++position;  // the line feed already there
    }
    if (end_of_code > 0) area[end_of_code] = 0;
  }

  int StepAt(int line) { return Step(frame_, state_, talker_, line); }

  // The characters of `count` cells from (column, row).
  std::string ScreenText(int column, int row, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      text += static_cast<char>(CellCharacter(frame_.video().At(column + i, row)));
    }
    return text;
  }
  // Whether every one of `count` cells from (column, row) has the attribute.
  bool AllAttributes(int column, int row, int count, uint8_t attribute) {
    for (int i = 0; i < count; ++i) {
      if (CellAttribute(frame_.video().At(column + i, row)) != attribute) return false;
    }
    return true;
  }

  FakeClock clock_;
  FakeConsole console_;
  Frame frame_;
  DebuggerState state_;
  ScriptedTalker talker_;
};

}  // namespace morva::testing
