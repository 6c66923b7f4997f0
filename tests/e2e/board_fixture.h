// End-to-end tests with the simulated board: waiting for the talker, reading the
// panels and the status line, moving the cursor to a line.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>

#include "e2e_fixture.h"
#include "hc11sim_runner.h"

namespace morva::testing {

class BoardTest : public EndToEndTest {
 protected:
  std::string Screen() { return session->ScreenText(); }
  // The characters of `count` cells from (column, row); anything outside ASCII as '?'.
  std::string Cells(int column, int row, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      const char32_t c = session->CharacterAt(column + i, row);
      text += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return text;
  }
  bool WaitForCells(int column, int row, const std::string& text, int timeout_ms = 15000) {
    return session->WaitFor(
        [&] { return Cells(column, row, static_cast<int>(text.size())) == text; }, timeout_ms);
  }
  bool WaitForLine(int line, int timeout_ms = 15000) {
    char text[16];
    std::snprintf(text, sizeof text, "LINE:%3d", line);
    return WaitForCells(61, 16, text, timeout_ms);
  }
  // Waits until the talker answers, pressing a key at the upload's final box.
  bool WaitForLink() {
    bool pressed = false;
    return session->WaitFor(
        [&] {
          if (!pressed && Screen().find("Any KEY to EXIT") != std::string::npos) {
            session->Send(" ");
            pressed = true;
          }
          return Screen().find("TAVIN -> COM2") != std::string::npos;
        },
        120000);
  }
  void WriteSource(const std::string& name, const std::string& text) {
    std::ofstream out(directory / name, std::ios::binary);
    out << text;
  }
  void GoToLine(int line) {
    session->Send("\x1b[5;5~");  // Ctrl-PgUp: line 1
    for (int i = 1; i < line; ++i) session->Send(keys::kDown);
    ASSERT_TRUE(WaitForLine(line)) << Screen();
  }
};

}  // namespace morva::testing
