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
  void GoToLine(int line) {
    session->Send("\x1b[5;5~");  // Ctrl-PgUp: line 1
    for (int i = 1; i < line; ++i) session->Send(keys::kDown);
    ASSERT_TRUE(WaitForLine(line)) << Screen();
  }
};

}  // namespace morva::testing
