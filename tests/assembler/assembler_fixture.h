// A fresh assembler on a fake console for each test, with helpers that show its
// results as text: the image in hexadecimal, the listing lines and the errors.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler/assembler.h"
#include "frame/fatal_exit.h"
#include "frame/frame.h"
#include "platform/fake_console.h"

namespace morva {

class AssemblerTest : public ::testing::Test {
 protected:
  AssemblerTest() : console_(clock_), frame_(console_, clock_) {}

  // The WorkArea's areas and the fatal exit of the frame, as the editor gives them.
  AssemblerWorld World() { return WorkAreaWorld(frame_.work_area, FatalExitOf(frame_)); }

  // Assembles `source` and returns the number of bytes AssembleText placed.
  int Assemble(const std::string& source) {
    return AssembleText(World(), state_, reinterpret_cast<const uint8_t*>(source.data()),
                        source.size())
        .placed_bytes;
  }

  // The ObjectImage as upper-case hexadecimal pairs separated by blanks.
  std::string ImageHex() const {
    std::string text;
    char pair[4];
    for (uint8_t byte : ObjectImageBytes(state_)) {
      std::snprintf(pair, sizeof pair, "%s%02X", text.empty() ? "" : " ", byte);
      text += pair;
    }
    return text;
  }

  // The listing lines up to the NUL that follows the last code line (all lines that
  // are not empty when there is no NUL); the NUL itself is shown as "<NUL>".
  std::vector<std::string> ListingLines() {
    std::span<const uint8_t> area = AssemblerListing(World(), state_);
    size_t end = 0;
    while (end < area.size() && area[end] != 0) ++end;
    const bool has_nul = end < area.size();
    if (!has_nul) {
      end = area.size();
      while (end > 0 && area[end - 1] == '\n') --end;
    }
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < end; ++i) {
      if (area[i] == '\n')
        lines.emplace_back();
      else
        lines.back() += static_cast<char>(area[i]);
    }
    if (has_nul) lines.back() += "<NUL>";
    if (!has_nul && end == 0) lines.clear();
    return lines;
  }

  // The errors as "line:number" items, separated by blanks.
  std::string Errors() const {
    std::string text;
    for (const AssemblerError& error : state_.errors) {
      if (!text.empty()) text += ' ';
      text += std::to_string(error.line) + ":" + std::to_string(error.number);
      if (!error.file.empty()) text += "@" + error.file;
    }
    return text;
  }

  FakeClock clock_;
  FakeConsole console_;
  Frame frame_;
  AssemblerState state_;
};

}  // namespace morva
