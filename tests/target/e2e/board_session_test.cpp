// The real morva in a terminal against the simulated board: opening a source takes a
// fresh chip through the reset prompt and the bootloader, the talker lands in the
// EEPROM, a restarted morva finds it at once, and the program's EEPROM part is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "hc11sim_runner.h"
#include "target/hc11_images.h"

namespace morva::testing {
namespace {

class BoardSession : public EndToEndTest {
 protected:
  void StartBoard(const std::string& part) {
    Hc11SimOptions options;
    options.part = part;
    options.reset_on_break = true;
    options.eeprom_path = (directory / "eeprom.bin").string();
    options.trace_path = (directory / "trace.txt").string();
    sim = std::make_unique<Hc11SimRunner>(options);
    ASSERT_TRUE(sim->Started()) << sim->LastError();
  }
  // Waits for the upload and lets the user's key end its pause, then for the link.
  bool UploadAndLink() {
    if (!session->WaitForText("!!!   UPLOAD OKAY    !!!", 60000)) return false;
    session->Send(" ");
    return session->WaitForText("TAVIN -> COM2", 30000);
  }
  // Polls the board's memory until it holds `bytes` at `address`.
  bool BoardHolds(uint16_t address, const std::vector<uint8_t>& bytes, int timeout_ms = 20000) {
    return session->WaitFor(
        [&] { return sim->ReadMemory(address, static_cast<unsigned>(bytes.size())) == bytes; },
        timeout_ms);
  }
  // Alt-X, answering "no" when it asks to save the changed text; returns the exit status.
  int Quit() {
    session->Send(keys::kAltX);
    if (session->WaitForText("SAVE FILE NOW", 1500)) session->Send("n");
    return session->WaitExit(kScreenDeadlineMs);
  }
  static std::vector<uint8_t> Talker() {
    auto talker = TalkerImage();
    return {talker.begin(), talker.end()};
  }

  std::unique_ptr<Hc11SimRunner> sim;
};

TEST_F(BoardSession, UploadsTheTalkerOnceAndFindsItAfterARestart) {
  StartBoard("a8");
  StartMorva({"COUNTER.ASS"}, sim->LinkPath());
  ASSERT_TRUE(UploadAndLink()) << session->ScreenText();
  EXPECT_TRUE(BoardHolds(0xB600, Talker()));
  // COUNTER.ASS starts at $B700 with CLR COUNT in its extended form.
  EXPECT_TRUE(BoardHolds(0xB700, {0x7F, 0x00, 0x00})) << session->ScreenText();
  Quit();

  StartMorva({"COUNTER.ASS"}, sim->LinkPath());
  bool prompted = false;
  bool linked = session->WaitFor(
      [&] {
        std::string screen = session->ScreenText();
        prompted = prompted || screen.find("TRANSMIT - RESET") != std::string::npos;
        return screen.find("TAVIN -> COM2") != std::string::npos;
      },
      30000);
  EXPECT_TRUE(linked) << session->ScreenText();
  EXPECT_FALSE(prompted);
  Quit();
}

TEST_F(BoardSession, The811E2GetsTheTalkerAtF800) {
  StartBoard("811e2");
  StartMorva({"COUNTER.ASS"}, sim->LinkPath());
  ASSERT_TRUE(UploadAndLink()) << session->ScreenText();
  EXPECT_TRUE(BoardHolds(0xF800, Talker()));
  Quit();
}

TEST_F(BoardSession, OnlyTheUserAreaPartOfAProgramFromB600IsWritten) {
  std::ofstream source(directory / "BIG.ASS", std::ios::binary);
  source << "* 300 bytes from $B600\r\n        ORG  $B600\r\n";
  std::vector<uint8_t> bytes;
  for (int line = 0; line < 30; ++line) {
    source << "        FCB  ";
    for (int i = 0; i < 10; ++i) {
      uint8_t value = static_cast<uint8_t>((line * 10 + i) * 3 + 1);
      bytes.push_back(value);
      source << (i ? "," : "") << static_cast<int>(value);
    }
    source << "\r\n";
  }
  source << "        END\r\n";
  source.close();
  StartBoard("a8");
  StartMorva({"BIG.ASS"}, sim->LinkPath());
  ASSERT_TRUE(UploadAndLink()) << session->ScreenText();
  EXPECT_TRUE(BoardHolds(0xB700, std::vector<uint8_t>(bytes.begin() + 256, bytes.end())))
      << session->ScreenText();
  EXPECT_EQ(sim->ReadMemory(0xB600, static_cast<unsigned>(TalkerImage().size())), Talker());
  Quit();
}

TEST_F(BoardSession, ASparseProgramDownloadsItsEepromPart) {
  // Code in the EEPROM's user area and the reset vector at $FFFE: two ranges.
  std::ofstream source(directory / "SPARSE.ASS", std::ios::binary);
  source << "        ORG  $B700\r\nSTART   LDAA #1\r\n        BRA  START\r\n"
            "        ORG  $FFFE\r\n        FDB  START\r\n";
  source.close();
  StartBoard("a8");
  StartMorva({"SPARSE.ASS"}, sim->LinkPath());
  ASSERT_TRUE(UploadAndLink()) << session->ScreenText();
  EXPECT_TRUE(BoardHolds(0xB700, {0x86, 0x01, 0x20, 0xFC})) << session->ScreenText();
  EXPECT_EQ(session->ScreenText().find("Z:"), std::string::npos) << session->ScreenText();
  Quit();
}

// The serial trace's lines from `from` on.
std::string TraceFrom(const std::filesystem::path& path, size_t from) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  return from < text.size() ? text.substr(from) : std::string();
}

TEST_F(BoardSession, ReassemblingAnUnchangedSourceSendsNothing) {
  StartBoard("a8");
  StartMorva({"COUNTER.ASS"}, sim->LinkPath());
  ASSERT_TRUE(UploadAndLink()) << session->ScreenText();
  ASSERT_TRUE(BoardHolds(0xB700, {0x7F, 0x00, 0x00}));
  session->Pump(1500);  // the download is done
  size_t mark = std::filesystem::file_size(directory / "trace.txt");
  // A change and its undoing: two more assemblies of the same program.
  session->Send("x");
  session->Pump(1500);
  session->Send(keys::kBackspace);
  session->Pump(2500);
  std::string after = TraceFrom(directory / "trace.txt", mark);
  EXPECT_NE(after.find("host tx"), std::string::npos);  // the memory panel is still refreshed
  EXPECT_EQ(after.find("host tx 4C"), std::string::npos) << after.substr(0, 2000);  // no "L"
  Quit();
}

TEST_F(BoardSession, AProgramInRamIsWrittenThereAndSteps) {
  std::ofstream source(directory / "RAM.ASS", std::ios::binary);
  source << "        ORG  $0000\r\n"
            "START   LDAA VALUE\r\n"
            "        INCA\r\n"
            "        STAA VALUE\r\n"
            "        BRA  START\r\n"
            "VALUE   FCB  $41\r\n"
            "        END\r\n";
  source.close();
  StartBoard("a8");
  StartMorva({"RAM.ASS"}, sim->LinkPath());
  ASSERT_TRUE(UploadAndLink()) << session->ScreenText();
  // LDAA VALUE, INCA, STAA VALUE (extended: VALUE comes later), BRA START, the value.
  const std::vector<uint8_t> program{0xB6, 0x00, 0x09, 0x4C, 0xB7, 0x00, 0x09, 0x20, 0xF7, 0x41};
  ASSERT_TRUE(BoardHolds(0x0000, program)) << session->ScreenText();
  ASSERT_TRUE(session->WaitFor(
      [&] { return session->ScreenText().find("LINE:  2") != std::string::npos; }, 15000))
      << session->ScreenText();
  for (int line = 3; line <= 5; ++line) {
    session->Send(keys::kF7);
    ASSERT_TRUE(session->WaitFor(
        [&] {
          char status[16];
          std::snprintf(status, sizeof status, "LINE:%3d", line);
          return session->ScreenText().find(status) != std::string::npos;
        },
        15000))
        << session->ScreenText();
  }
  EXPECT_TRUE(BoardHolds(0x0009, {0x42})) << session->ScreenText();
  // The link stays whole: the memory panel is refreshed, later programs are written.
  EXPECT_NE(session->ScreenText().find("TAVIN -> COM2"), std::string::npos);
  size_t mark = std::filesystem::file_size(directory / "trace.txt");
  session->Pump(1500);
  EXPECT_NE(TraceFrom(directory / "trace.txt", mark).find("host tx"), std::string::npos);
  Quit();
}

TEST_F(BoardSession, TheEditorGoesOnWhenTheBoardVanishes) {
  StartBoard("a8");
  StartMorva({"COUNTER.ASS"}, sim->LinkPath());
  ASSERT_TRUE(UploadAndLink()) << session->ScreenText();
  sim->Stop();  // the line goes dead under the running program
  session->Send(keys::kF7);
  session->Send("ZQZQ");
  EXPECT_TRUE(session->WaitForText("ZQZQ", kScreenDeadlineMs)) << session->ScreenText();
  EXPECT_EQ(Quit(), 0) << session->ScreenText();
}

}  // namespace
}  // namespace morva::testing
