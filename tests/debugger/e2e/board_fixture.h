// The debugger's end-to-end tests on a simulated board wired for the reset: the source
// written, MORVA started on it against the board, the talker uploaded through the
// bootloader and its last box acknowledged with Esc (which the editor ignores should it
// arrive after the box has gone), until the link's line shows.
#pragma once

#include <memory>
#include <string>

#include "e2e/e2e_fixture.h"
#include "hc11sim_runner.h"

namespace morva::testing {

class OnTheBoardTest : public EndToEndTest {
 protected:
  // Call through ASSERT_NO_FATAL_FAILURE: a board or a link that does not come up ends
  // the test.
  void StartOnTheBoard(const std::string& file, const std::string& source) {
    Hc11SimOptions options;
    options.reset_on_break = true;
    sim = std::make_unique<Hc11SimRunner>(options);
    ASSERT_TRUE(sim->Started()) << sim->LastError();
    WriteFile(file, source);
    StartMorva({file}, sim->LinkPath());
    bool key_sent = false;
    ASSERT_TRUE(session->WaitFor(
        [&] {
          if (!key_sent && Screen().find("UPLOAD OKAY") != std::string::npos) {
            session->Send(keys::kEsc);
            key_sent = true;
          }
          return Screen().find("TAVIN -> COM2") != std::string::npos;
        },
        120000))
        << Screen();
  }

  std::unique_ptr<Hc11SimRunner> sim;
};

}  // namespace morva::testing
