// Download after assembly on a scripted talker and writer: which part of the program is
// written where, in which blocks, when nothing is sent, and the failures.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "target/target_fixture.h"

namespace morva {
namespace {

using testing::BoardScript;
using testing::FakeBoard;
using testing::FakeSerialLine;

class EepromDownloadTest : public testing::TargetTest {
 protected:
  void MakeBoard(uint8_t config, BoardScript script = {}) {
    NewLine();
    InstallSerialPort(frame_, link_, 1);
    script.talker_running = true;
    board_ = std::make_unique<FakeBoard>(*line_, script);
    link_.target_config = config;
    frame_.layout = Layout::kAssembler;
    frame_.target_mode = TargetMode::kPresent;
  }
  // A new board behind the same link: what the link knows of the chip stays.
  void MakeBoardKeepingTheLink(uint8_t config) {
    auto memory = board_->memory;
    MakeBoard(config);
    board_->memory = memory;
    link_.talker_answering = true;
  }
  static std::vector<uint8_t> Program(size_t length, uint8_t seed = 0) {
    std::vector<uint8_t> bytes(length);
    std::iota(bytes.begin(), bytes.end(), seed);
    return bytes;
  }
};

TEST_F(EepromDownloadTest, WritesOnlyThePartFromB700) {
  MakeBoard(0x0D);
  auto program = Program(300);
  EXPECT_EQ(DownloadAfterAssembly(frame_, link_, 0xB600, program), DownloadOutcome::kWritten);
  EXPECT_EQ(board_->loads, 1);
  EXPECT_EQ(board_->writer_addresses, std::vector<uint16_t>{0xB700});
  EXPECT_EQ(board_->eeprom_writes, std::vector<uint8_t>(program.begin() + 256, program.end()));
  EXPECT_EQ(Row(22, 5, 4), "SAVE");
  EXPECT_EQ(Row(22, 9, 6), "-PROGR");  // one character per 7 bytes: 43 read-backs
}

TEST_F(EepromDownloadTest, AnUnchangedProgramSendsNothing) {
  MakeBoard(0x0D);
  auto program = Program(300);
  DownloadAfterAssembly(frame_, link_, 0xB600, program);
  size_t sent = line_->sent.size();
  DownloadAfterAssembly(frame_, link_, 0xB600, program);
  EXPECT_EQ(line_->sent.size(), sent);
  program[280] ^= 0xFF;
  DownloadAfterAssembly(frame_, link_, 0xB600, program);
  EXPECT_EQ(board_->loads, 2);
}

TEST_F(EepromDownloadTest, ProgramsBelowTheUserAreaAreNotWritten) {
  MakeBoard(0x0D);
  DownloadAfterAssembly(frame_, link_, 0xB600, Program(200));
  EXPECT_TRUE(line_->sent.empty());
  EXPECT_TRUE(frame_.TargetPresent());
}

TEST_F(EepromDownloadTest, AProgramOutsideTheEepromKeepsTheLink) {
  for (uint16_t first : {0x0100, 0xB5FF, 0xB800}) {
    MakeBoard(0x0D);
    DownloadAfterAssembly(frame_, link_, first, Program(10));
    EXPECT_TRUE(frame_.InAssemblerLayout()) << first;
    EXPECT_EQ(frame_.target_mode, TargetMode::kPresent) << first;
    EXPECT_NE(Row(20, 59, 21).find("NOT") + Row(20, 59, 21).find("PAST"), 2 * std::string::npos)
        << first;
  }
}

TEST_F(EepromDownloadTest, AProgramInTheUsersRamIsWrittenThereAfterEachAssembly) {
  MakeBoard(0x0D);
  auto program = Program(80, 0x30);  // all of $0000-$004F: two loads of the RAM writer
  DownloadAfterAssembly(frame_, link_, 0x0000, program);
  EXPECT_TRUE(std::equal(program.begin(), program.end(), board_->memory.begin()));
  EXPECT_EQ(board_->ram_loads, 2);
  EXPECT_EQ(board_->reads, 1);
  EXPECT_EQ(board_->loads, 0);  // no EEPROM writer
  EXPECT_EQ(Row(20, 59, 21).find('$'), std::string::npos);
  // RAM is the program's own: written again after the next assembly.
  board_->memory[5] = 0;
  DownloadAfterAssembly(frame_, link_, 0x0000, program);
  EXPECT_EQ(board_->memory[5], program[5]);
}

TEST_F(EepromDownloadTest, NothingHappensWithoutATarget) {
  MakeBoard(0x0D);
  frame_.layout = Layout::kAssembler;
  frame_.target_mode = TargetMode::kAbsent;
  DownloadAfterAssembly(frame_, link_, 0xB700, Program(10));
  EXPECT_TRUE(line_->sent.empty());
}

TEST_F(EepromDownloadTest, TheF800LayoutWritesFromFC00InBlocksOf255) {
  MakeBoard(0xFF);
  auto program = Program(0x400 + 600);
  DownloadAfterAssembly(frame_, link_, 0xF800, program);
  EXPECT_EQ(board_->loads, 3);
  EXPECT_EQ(board_->writer_addresses, (std::vector<uint16_t>{0xFC00, 0xFCFF, 0xFDFE}));
  EXPECT_EQ(board_->eeprom_writes, std::vector<uint8_t>(program.begin() + 0x400, program.end()));
  // The count bytes after the addresses: 255, 255, 90.
  std::vector<uint8_t> sent = line_->SentBytes();
  std::vector<int> counts;
  for (size_t i = 0; i + 2 < sent.size(); ++i) {
    if (sent[i] == 0xFC && sent[i - 1] == 0x00) counts.push_back(sent[i + 1]);
    if (sent[i] == 0xFC && sent[i - 1] == 0xFF) counts.push_back(sent[i + 1]);
    if (sent[i] == 0xFD && sent[i - 1] == 0xFE) counts.push_back(sent[i + 1]);
  }
  EXPECT_EQ(counts.size(), 3u);
  // The progress text grows over the blocks and stops at its end.
  EXPECT_EQ(Row(22, 5, 37), "SAVE-PROGRAMMTEIL -> EEPROM SPEICHERN");
}

TEST_F(EepromDownloadTest, OtherConfigLayoutsDownloadNothing) {
  MakeBoard(0x5D);
  DownloadAfterAssembly(frame_, link_, 0xB700, Program(10));
  EXPECT_TRUE(line_->sent.empty());
  EXPECT_TRUE(frame_.TargetPresent());
}

TEST_F(EepromDownloadTest, AProgramInsideTheUserAreaIsWrittenAtItsOwnAddress) {
  MakeBoard(0x0D);
  DownloadAfterAssembly(frame_, link_, 0xB780, Program(3));
  EXPECT_EQ(board_->writer_addresses, std::vector<uint16_t>{0xB780});
}

TEST_F(EepromDownloadTest, APartPastTheEepromsEndIsCutThere) {
  MakeBoard(0x0D);
  DownloadAfterAssembly(frame_, link_, 0xB700, Program(3000));
  EXPECT_EQ(board_->eeprom_writes.size(), 256u);
  MakeBoard(0xFF);
  DownloadAfterAssembly(frame_, link_, 0xFC00, Program(3000, 1));
  EXPECT_EQ(board_->eeprom_writes.size(), 1024u);
}

TEST_F(EepromDownloadTest, ASparseProgramWritesOnlyItsBytesInTheUserArea) {
  // Code at $B700, a table at $B710 and the reset vector at $FFFE.
  const std::vector<uint8_t> code = {0x86, 0x01, 0x20, 0xFC};
  const std::vector<uint8_t> table = {1, 2};
  const std::vector<uint8_t> vector = {0xB7, 0x00};
  const ProgramRange ranges[] = {{0xB700, code}, {0xB710, table}, {0xFFFE, vector}};
  MakeBoard(0x0D);
  DownloadAfterAssembly(frame_, link_, ranges);
  EXPECT_EQ(board_->writer_addresses, std::vector<uint16_t>{0xB700});
  // From the lowest to the highest byte inside the EEPROM, $FF between them.
  std::vector<uint8_t> expected(18, 0xFF);
  std::copy(code.begin(), code.end(), expected.begin());
  std::copy(table.begin(), table.end(), expected.begin() + 16);
  EXPECT_EQ(board_->eeprom_writes, expected);
  // Only the vector is named as past the EEPROM, not the gap before it.
  EXPECT_EQ(Row(20, 59, 21), "$FFFE-$FFFF PAST THE ");
  EXPECT_EQ(Row(21, 59, 6), "EEPROM");
  // On a chip whose EEPROM ends at $FFFF the vector is written too.
  MakeBoard(0xFF);
  const ProgramRange high[] = {{0xFC00, code}, {0xFFFE, vector}};
  DownloadAfterAssembly(frame_, link_, high);
  EXPECT_EQ(board_->writer_addresses.front(), 0xFC00);
  ASSERT_EQ(board_->eeprom_writes.size(), 1024u);
  EXPECT_EQ(board_->eeprom_writes[1022], 0xB7);
  EXPECT_EQ(board_->eeprom_writes[4], 0xFF);
}

TEST_F(EepromDownloadTest, AChipThatStopsMidBlockIsReportedAndWrittenAgainNextTime) {
  MakeBoard(0x0D, {.writer_stops_after = 20});
  auto program = Program(100);
  EXPECT_EQ(EepromDownload(frame_, link_, program, 0xB700), 1);
  EXPECT_LE(board_->eeprom_writes.size(), 22u);  // one byte in flight past the silence
  MakeBoard(0x0D, {.writer_stops_after = 20});
  DownloadAfterAssembly(frame_, link_, 0xB700, program);
  EXPECT_FALSE(link_.talker_answering);
  EXPECT_EQ(board_->reads, 0);  // nothing more is sent to a writer that may still listen
  // The bytes read back before the silence are known; the rest is named.
  EXPECT_EQ(Row(20, 59, 21), "$B714-$B763 NOT      ");
  EXPECT_EQ(Row(21, 59, 21), "WRITTEN: NO ANSWER   ");
  // The next assembly writes them: the board answers again.
  MakeBoardKeepingTheLink(0x0D);
  DownloadAfterAssembly(frame_, link_, 0xB700, program);
  EXPECT_EQ(board_->loads, 1);
  EXPECT_TRUE(std::equal(program.begin(), program.end(), board_->memory.begin() + 0xB700));
  EXPECT_TRUE(link_.talker_answering);
}

TEST_F(EepromDownloadTest, AWriterThatDoesNotLoadIsReported) {
  MakeBoard(0x0D);
  line_->on_write = [this](uint8_t byte) { line_->Arrive({static_cast<uint8_t>(~byte)}); };
  uint32_t start = clock_.Ticks();
  EXPECT_EQ(EepromDownload(frame_, link_, Program(5), 0xB700), 1);
  EXPECT_EQ(Row(20, 60, 17), "EEPROM NOT LOADED");
  EXPECT_GE(clock_.Ticks() - start, 5u);
}

TEST_F(EepromDownloadTest, BytesThatReadBackWrongAreReportedAndWrittenAgain) {
  MakeBoard(0x0D, {.writer_echo_wrong = true});
  DownloadAfterAssembly(frame_, link_, 0xB700, Program(30));
  EXPECT_EQ(board_->reads, 1);
  EXPECT_EQ(Row(20, 59, 21), "$B700-$B71D READ BACK");
  DownloadAfterAssembly(frame_, link_, 0xB700, Program(30));
  EXPECT_EQ(board_->loads, 2);
}

TEST_F(EepromDownloadTest, AVerifiedDownloadReadsTheRangeBackOnce) {
  MakeBoard(0x0D);
  auto program = Program(30, 7);
  DownloadAfterAssembly(frame_, link_, 0xB700, program);
  EXPECT_EQ(board_->reads, 1);
  EXPECT_TRUE(std::equal(program.begin(), program.end(), board_->memory.begin() + 0xB700));
  EXPECT_EQ(Row(20, 59, 21).find('$'), std::string::npos);  // nothing to report
  // Reset or another board: the chip is compared again, written where it differs.
  ForgetChipContents(link_);
  DownloadAfterAssembly(frame_, link_, 0xB700, program);
  EXPECT_EQ(board_->loads, 2);
}

struct LostRangeCase {
  const char* name;
  uint8_t config;
  uint16_t first;
  size_t length;
  const char* info;  // the first INFO row
};

void PrintTo(const LostRangeCase& lost, std::ostream* out) {
  *out << lost.name;
}

class BytesNotWrittenTest : public EepromDownloadTest,
                            public ::testing::WithParamInterface<LostRangeCase> {};

TEST_P(BytesNotWrittenTest, AreNamedInTheInfoBox) {
  MakeBoard(GetParam().config);
  DownloadAfterAssembly(frame_, link_, GetParam().first, Program(GetParam().length));
  EXPECT_EQ(Row(20, 59, 21), GetParam().info);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, BytesNotWrittenTest,
    ::testing::Values(LostRangeCase{"OverTheTalker", 0x0D, 0xB600, 300, "$B600-$B6FF TALKER'S "},
                      LostRangeCase{"PastTheEnd", 0x0D, 0xB700, 300, "$B800-$B82B PAST THE "},
                      LostRangeCase{"BelowTheE2Eeprom", 0xFF, 0xF700, 0x600,
                                    "$F700-$F7FF NOT IN   "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morva
