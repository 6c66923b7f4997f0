// The real morva against the simulated board when the link is not as it should be: a
// board whose reset is not wired to the break gets the talker after a manual reset, a
// board restarted on the same link is found again by F8, and a device that cannot be
// opened says why instead of waiting at the reset box.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "hc11sim_runner.h"
#include "target/hc11_images.h"

namespace morva::testing {
namespace {

class Reconnection : public EndToEndTest {
 protected:
  std::unique_ptr<Hc11SimRunner> StartBoard(bool reset_on_break) {
    Hc11SimOptions options;
    options.reset_on_break = reset_on_break;
    options.eeprom_path = (directory / "eeprom.bin").string();
    if (const char* trace = std::getenv("MORVA_TEST_TRACE")) options.trace_path = trace;
    auto sim = std::make_unique<Hc11SimRunner>(options);
    EXPECT_TRUE(sim->Started()) << sim->LastError();
    return sim;
  }
  // Points the link the program opens at the board's pty, as a board plugged in there.
  void PlugIn(const Hc11SimRunner& sim) {
    std::error_code ignored;
    std::filesystem::remove(Link(), ignored);
    std::filesystem::create_symlink(sim.PtyPath(), Link());
  }
  std::string Link() const { return (directory / "board").string(); }
  static std::vector<uint8_t> Talker() {
    auto talker = TalkerImage();
    return {talker.begin(), talker.end()};
  }
  // Waits for the upload's last box, ends its pause with a key, then waits for the link.
  bool UploadAndLink(int timeout_ms = 60000) {
    bool pressed = false;
    return session->WaitFor(
        [&] {
          const std::string screen = Screen();
          if (!pressed && screen.find("UPLOAD OKAY") != std::string::npos) {
            session->Send(" ");
            pressed = true;
          }
          return screen.find("TAVIN -> COM2") != std::string::npos;
        },
        timeout_ms);
  }
};

TEST_F(Reconnection, ABoardWithoutBreakResetGetsTheTalkerAfterAManualReset) {
  auto sim = StartBoard(false);
  ASSERT_TRUE(sim->Started());
  StartMorva({"COUNTER.ASS"}, sim->LinkPath());
  // Nothing resets the chip: the prompt asks for the key, and waits for it.
  ASSERT_TRUE(session->WaitForText("PRESS RESET-KEY", 30000)) << Screen();
  session->Pump(500);
  EXPECT_EQ(Screen().find("transmit"), std::string::npos) << Screen();
  ASSERT_TRUE(sim->Reset()) << sim->LastError();
  ASSERT_TRUE(UploadAndLink()) << Screen();
  EXPECT_EQ(sim->ReadMemory(0xB600, static_cast<unsigned>(TalkerImage().size())), Talker());
}

TEST_F(Reconnection, ABoardWiredForBreakResetLinksWithoutAskingForTheKey) {
  auto sim = StartBoard(true);
  ASSERT_TRUE(sim->Started());
  StartMorva({"COUNTER.ASS"}, sim->LinkPath());
  bool asked = false;
  bool pressed = false;
  ASSERT_TRUE(session->WaitFor(
      [&] {
        const std::string screen = Screen();
        asked = asked || screen.find("PRESS RESET-KEY") != std::string::npos;
        if (!pressed && screen.find("UPLOAD OKAY") != std::string::npos) {
          session->Send(" ");
          pressed = true;
        }
        return screen.find("TAVIN -> COM2") != std::string::npos;
      },
      60000))
      << Screen();
  EXPECT_FALSE(asked);
  EXPECT_EQ(sim->ReadMemory(0xB600, static_cast<unsigned>(TalkerImage().size())), Talker());
}

TEST_F(Reconnection, F8FindsABoardRestartedOnTheSameLink) {
  auto sim = StartBoard(true);
  ASSERT_TRUE(sim->Started());
  PlugIn(*sim);
  StartMorva({"COUNTER.ASS"}, Link());
  ASSERT_TRUE(UploadAndLink()) << Screen();
  session->Send(keys::kF9);
  session->Pump(500);
  sim->Stop();  // the board goes away in the middle of the run
  session->Pump(500);
  session->Send(keys::kF9);
  session->Pump(500);

  sim = StartBoard(true);  // the same EEPROM: the talker is still in it
  ASSERT_TRUE(sim->Started());
  PlugIn(*sim);
  session->Send(keys::kF8);
  // The reset box; on a busy machine it may already ask for the key.
  ASSERT_TRUE(session->WaitFor(
      [&] {
        return Screen().find("TRANSMIT - RESET") != std::string::npos ||
               Screen().find("PRESS RESET-KEY") != std::string::npos;
      },
      15000))
      << Screen();
  ASSERT_TRUE(session->WaitFor(
      [&] {
        return Screen().find("RESET-") == std::string::npos &&
               Screen().find("TRANSMIT") == std::string::npos;
      },
      30000))
      << Screen();
  ASSERT_TRUE(session->WaitForText("TAVIN -> COM2", 30000)) << Screen();
  // The link is whole again: the program's first instruction steps on the new board.
  session->Send("\x1b[5;5~");  // Ctrl-PgUp: line 1
  for (int i = 1; i < 10; ++i) session->Send(keys::kDown);
  ASSERT_TRUE(WaitForLine(10)) << Screen();
  session->Send(keys::kF7);
  EXPECT_TRUE(WaitForLine(11)) << Screen();
  EXPECT_TRUE(session->WaitFor(
      [&] { return sim->ReadMemory(0x0000, 1) == std::vector<uint8_t>{0}; }, 5000));
}

TEST_F(Reconnection, ADownloadCutOffByAFrozenBoardEndsWithTheImageInTheEeprom) {
  // 300 bytes from $B700: the 256 of the user area are written, the rest is past the end.
  std::ofstream source(directory / "BIG.ASS", std::ios::binary);
  source << "        ORG  $B700\r\n";
  std::vector<uint8_t> bytes;
  for (int line = 0; line < 30; ++line) {
    source << "        FCB  ";
    for (int i = 0; i < 10; ++i) {
      const uint8_t value = static_cast<uint8_t>((line * 10 + i) * 7 + 3);
      bytes.push_back(value);
      source << (i ? "," : "") << static_cast<int>(value);
    }
    source << "\r\n";
  }
  source << "        END\r\n";
  source.close();
  auto sim = StartBoard(true);
  ASSERT_TRUE(sim->Started());
  StartMorva({"BIG.ASS"}, sim->LinkPath());
  ASSERT_TRUE(UploadAndLink()) << Screen();
  EXPECT_TRUE(
      session->WaitFor([&] { return Screen().find("$B800-$B82B PAST THE") != std::string::npos; },
                       kScreenDeadlineMs))
      << Screen();
  ASSERT_TRUE(WaitForCells(5, 22, "SAVE", 30000)) << Screen();
  session->Pump(2000);
  ASSERT_EQ(kill(sim->pid(), SIGSTOP), 0);
  session->Pump(1000);
  ASSERT_EQ(kill(sim->pid(), SIGCONT), 0);
  ASSERT_TRUE(session->WaitForText("NO ANSWER", 15000)) << Screen();
  session->Pump(1500);

  session->Send(keys::kF8);
  // The reset box; on a busy machine it may already ask for the key.
  ASSERT_TRUE(session->WaitFor(
      [&] {
        return Screen().find("TRANSMIT - RESET") != std::string::npos ||
               Screen().find("PRESS RESET-KEY") != std::string::npos;
      },
      15000))
      << Screen();
  ASSERT_TRUE(session->WaitForText("TAVIN -> COM2", 30000)) << Screen();
  session->Send("\x1b[20;5~");  // Ctrl-F9: assemble now
  const std::vector<uint8_t> image(bytes.begin(), bytes.begin() + 256);
  EXPECT_TRUE(session->WaitFor([&] { return sim->ReadMemory(0xB700, 256) == image; }, 60000))
      << Screen();
  EXPECT_EQ(sim->ReadMemory(0xB600, static_cast<unsigned>(TalkerImage().size())), Talker());
}

struct DeviceCase {
  const char* name;
  const char* device;  // inside the test's directory; "" for a file that is not there
  const char* reason;  // the start of the reason as shown (the sessions run in German)
};

void PrintTo(const DeviceCase& device_case, std::ostream* out) {
  *out << device_case.name;
}

class UnusableDevice : public EndToEndTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(UnusableDevice, SaysWhyAndGoesOnWithoutATarget) {
  const std::string device = (directory / GetParam().device).string();
  std::ofstream(directory / "plain-file") << "not a tty\n";
  StartMorva({"COUNTER.ASS"}, device);
  ASSERT_TRUE(session->WaitForText("LINE:", 15000)) << Screen();
  EXPECT_EQ(Screen().find("TRANSMIT - RESET"), std::string::npos) << Screen();
  EXPECT_EQ(Screen().find("PRESS RESET-KEY"), std::string::npos) << Screen();
  // The INFO box names the device and the reason, wrapped over its rows.
  std::string info;
  for (int row = 20; row <= 24; ++row) {
    std::string text = Cells(59, row, 21);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    info += text + (text.size() < 21 ? " " : "");
  }
  EXPECT_NE(info.find(GetParam().reason), std::string::npos) << info;
  EXPECT_NE(info.find(device), std::string::npos) << info;
  EXPECT_EQ(Screen().find("TAVIN"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Devices, UnusableDevice,
                         ::testing::Values(DeviceCase{"Missing", "ttyMissing", "No such file"},
                                           DeviceCase{"NotATerminal", "plain-file",
                                                      "kein serielles"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morva::testing
