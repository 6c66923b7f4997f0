// Link set-up, the reset prompt and the bootloader upload against a scripted board:
// what is sent at which speed, what the screen shows, and every failure's result.
#include <gtest/gtest.h>

#include <string>

#include "frame/screen_images.h"
#include "target/target_fixture.h"

namespace morva {
namespace {

using testing::BoardScript;
using testing::FakeBoard;
using testing::FakeSerialLine;

// Runs LinkSetUp, BootloaderUpload and ResetPrompt against a FakeBoard and checks the bytes sent,
// the screen and the result. MakeBoard comes first in each test, since it replaces the line and
// builds the board on it. The speed recorded with each byte separates the stages: 110 baud for the
// reset, 1200 for the start byte and loader, 9600 for the probe and the talker. The failure table
// at the end pairs one scripted fault with the upload result it must give.
class LinkSetUpTest : public testing::TargetTest {
 protected:
  void MakeBoard(BoardScript script) {
    NewLine();
    // Overrides whatever the script holds: the board leaves its download state only when this many
    // bytes have come in.
    script.talker_length = TalkerImage().size();
    board_ = std::make_unique<FakeBoard>(*line_, script);
  }
  // Calls the upload directly to get the code of the stage that failed, which LinkSetUp reduces to
  // true or false.
  int Upload() {
    SetLineParameters(link_, 1, 9600, 8, Parity::kNone, 1);
    InstallSerialPort(frame_, link_, 1);
    return BootloaderUpload(frame_, link_, 10, 5, TalkerImage(), 1);
  }
  // The bytes sent at one speed, in order.
  std::vector<uint8_t> SentAt(uint32_t baud) {
    std::vector<uint8_t> bytes;
    for (const auto& sent : line_->sent) {
      if (sent.baud == baud) bytes.push_back(sent.byte);
    }
    return bytes;
  }
};

TEST_F(LinkSetUpTest, ARunningTalkerSkipsTheUpload) {
  // 0xF5 differs from the script's default 0x0D, so a match shows that the value came from the
  // reply.
  MakeBoard({.talker_running = true, .config = 0xF5});
  EXPECT_TRUE(LinkSetUp(frame_, link_));
  EXPECT_EQ(link_.target_config, 0xF5);
  EXPECT_EQ(line_->SentBytes(), std::vector<uint8_t>{'Q'});
  EXPECT_EQ(line_->sent[0].baud, 9600u);
  EXPECT_EQ(line_->modem, kModemDtr | kModemRts);
  EXPECT_EQ(frame_.video().At(40, 12), MakeCell(' ', 0x1F));  // only the blue screen
}

TEST_F(LinkSetUpTest, AProbeAnswerWithoutConfigIsNoTarget) {
  MakeBoard({.talker_running = true, .config_after_probe = false});
  EXPECT_FALSE(LinkSetUp(frame_, link_));
}

TEST_F(LinkSetUpTest, UploadsTheTalkerThroughTheBootloader) {
  MakeBoard({});
  EXPECT_TRUE(LinkSetUp(frame_, link_));
  EXPECT_EQ(SentAt(110), std::vector<uint8_t>{0x00});
  std::vector<uint8_t> at_1200 = SentAt(1200);
  // One start byte and the 256 bytes the bootloader takes.
  ASSERT_EQ(at_1200.size(), 257u);
  EXPECT_EQ(at_1200[0], 0xFF);
  auto loader = EepromLoaderImage();
  // The loader is shorter than 256 bytes; only its own bytes are compared, not what fills up the
  // rest.
  EXPECT_TRUE(std::equal(loader.begin(), loader.end(), at_1200.begin() + 1));
  std::vector<uint8_t> at_9600 = SentAt(9600);
  // The first "Q" meets a board that is still off and gets no answer; the one after the download
  // finds the new talker.
  std::vector<uint8_t> expected{'Q'};
  expected.insert(expected.end(), TalkerImage().begin(), TalkerImage().end());
  expected.push_back('Q');
  EXPECT_EQ(at_9600, expected);

  EXPECT_EQ(Row(5, 11, 28), "COM2 : transmit load_program");
  EXPECT_EQ(Row(5, 39, 2), "  ");  // 22 characters of the text, no more
  EXPECT_EQ(Row(6, 12, 23), "config = 0D bytes = " + std::to_string(TalkerImage().size()));
  EXPECT_EQ(Row(7, 12, 11), "bytes = " + std::to_string(TalkerImage().size()));
  EXPECT_EQ(Row(7, 25, 24), "!!!   UPLOAD OKAY    !!!");
  // At takes the column first, Row the row first: both lines look at row 7, column 25.
  EXPECT_EQ(CellAttribute(frame_.video().At(25, 7)), 0xF2);
  EXPECT_EQ(Row(10, 14, 33), "The program in the bootloader ROM");
  EXPECT_EQ(Row(15, 13, 36), "The HC11 jumps to the loaded program");
  EXPECT_EQ(link_.target_config, 0x0D);
}

TEST_F(LinkSetUpTest, AKeyAtTheResetPromptGivesUpWithoutSending) {
  MakeBoard({.announces = false});
  console_.AddKey(' ', 0, 1000);
  EXPECT_FALSE(LinkSetUp(frame_, link_));
  EXPECT_EQ(SentAt(1200), std::vector<uint8_t>{});
  // The key is used up by the prompt, so it cannot answer whatever asks for one next.
  EXPECT_EQ(console_.PendingKeys(), 0u);
  EXPECT_EQ(board_->resets, 1);
}

TEST_F(LinkSetUpTest, TheResetPromptPutsBackWhatItCovered) {
  MakeBoard({.announces = false});
  SetLineParameters(link_, 1, 9600, 8, Parity::kNone, 1);
  InstallSerialPort(frame_, link_, 1);
  // Fills a row under the prompt with a pattern, as a blank screen would look restored even if the
  // prompt had merely been cleared.
  PutText(frame_.video(), 1, 6, 0x2E, std::string(80, '#'));
  auto before = frame_.video().cells;
  console_.AddKey(27, 0, 2000);
  EXPECT_EQ(ResetPrompt(frame_, link_, 10, 5, 0xFF, 1), -1);
  EXPECT_EQ(frame_.video().cells, before);
  // With a silent board only the key can end the wait, so the clock must have reached its time.
  EXPECT_GE(clock_.NowMilliseconds(), 2000);
  EXPECT_EQ(SentAt(1200), std::vector<uint8_t>{});
}

TEST_F(LinkSetUpTest, StartBytesZeroAndOneAreSentAsZero) {
  for (uint8_t start : {0x00, 0x01}) {
    MakeBoard({});
    SetLineParameters(link_, 1, 9600, 8, Parity::kNone, 1);
    InstallSerialPort(frame_, link_, 1);
    EXPECT_EQ(ResetPrompt(frame_, link_, 10, 5, start, 1), 0);
    EXPECT_EQ(SentAt(1200), std::vector<uint8_t>{0x00});
    EXPECT_EQ(line_->baud, 1200u);
    RemoveSerialPort(link_, 1);
  }
}

TEST_F(LinkSetUpTest, AChipWithTheEepromOffIsResetAgainAfterX) {
  // Bit 0 clear in 0x0C makes the board answer "X" and hang. The second reset reports 0x0D, and
  // the upload can run to its end.
  MakeBoard({.config = 0x0C, .config_after_switch_on = 0x0D});
  EXPECT_EQ(Upload(), kUploadOkay);
  EXPECT_EQ(board_->resets, 2);
}

struct UploadFailure {
  const char* name;
  BoardScript script;
  int result;
};

// LinkSetUpTest is already a gtest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class UploadFailures : public LinkSetUpTest, public ::testing::WithParamInterface<UploadFailure> {};

TEST_P(UploadFailures, EndWithTheirStage) {
  MakeBoard(GetParam().script);
  EXPECT_EQ(Upload(), GetParam().result);
  // Link set-up goes on to ask once more, and that answer alone decides.
  EXPECT_FALSE(LinkSetUp(frame_, link_));
}

// The rows with the EEPROM off set both CONFIG values. Otherwise the board would report 0x0D from
// the second reset on, and the LinkSetUp that follows Upload on the same board could succeed.
INSTANTIATE_TEST_SUITE_P(
    Stages, UploadFailures,
    ::testing::Values(
        UploadFailure{"LoaderEcho", {.loader_echo_wrong_at = 100}, kUploadLoaderEcho},
        UploadFailure{"NoConfig", {.loader_sends_config = false}, kUploadNoConfig},
        UploadFailure{
            "NoReplyWhenOff",
            {.config = 0x0C, .config_after_switch_on = 0x0C, .switched_on_reply = std::nullopt},
            kUploadNoEepromReply},
        UploadFailure{"OtherReplyWhenOff",
                      {.config = 0x0C, .config_after_switch_on = 0x0C, .switched_on_reply = 'Z'},
                      kUploadEepromReplyNotX},
        UploadFailure{"NoEraseReply", {.erased_reply = std::nullopt}, kUploadNoEraseReply},
        UploadFailure{"OtherEraseReply", {.erased_reply = 'E'}, kUploadEraseReplyNotC},
        UploadFailure{"TalkerEcho", {.talker_echo_wrong_at = 50}, kUploadTalkerEcho}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morva
