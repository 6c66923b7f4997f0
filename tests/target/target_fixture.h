// What the target link's unit tests share: a frame on the fake console and clock, a
// link whose COM2 is a scripted serial line, and the scripted board behind it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frame/frame.h"
#include "frame/screen.h"
#include "platform/fake_console.h"
#include "target/fake_board.h"
#include "target/target.h"

namespace morva::testing {

class TargetTest : public ::testing::Test {
 protected:
  // Puts a new scripted line in as COM2 (the link's second line); line_ is it.
  void NewLine() {
    auto line = std::make_unique<FakeSerialLine>(clock_);
    line_ = line.get();
    link_.lines[1] = std::move(line);
  }
  // The text of `count` cells of a screen row from `column` on.
  std::string Row(int row, int column = 1, int count = 80) {
    char text[81];
    ReadRowText(frame_.video(), column, row, count, text);
    return text;
  }

  FakeClock clock_;
  FakeConsole console_{clock_};
  Frame frame_{console_, clock_};
  TargetLink link_;
  FakeSerialLine* line_{nullptr};
  std::unique_ptr<FakeBoard> board_;
};

}  // namespace morva::testing
