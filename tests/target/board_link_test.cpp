// The link against the simulated board: the talker uploaded through the bootloader
// into a fresh EEPROM, its commands, and EEPROM downloads read back from the chip.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <numeric>
#include <vector>

#include "frame/frame.h"
#include "frame/screen.h"
#include "hc11sim_runner.h"
#include "platform/system_clock.h"
#include "target/first_talker.h"
#include "target/live_console.h"
#include "target/target.h"

namespace morva {
namespace {

using testing::Hc11SimOptions;
using testing::Hc11SimRunner;
using testing::LiveConsole;

// A board, a program around it, and the link between them on COM2.
class BoardLink : public ::testing::Test {
 protected:
  void StartBoard(Hc11SimOptions options) {
    options.reset_on_break = true;
    if (const char* trace = std::getenv("MORVA_TEST_TRACE")) options.trace_path = trace;
    sim_ = std::make_unique<Hc11SimRunner>(options);
    ASSERT_TRUE(sim_->Started()) << sim_->LastError();
    link_.lines[1] = std::make_unique<SerialDevice>(sim_->LinkPath());
    console_.PressKeyWhenScreenShows("UPLOAD OKAY");
  }

  // Runs Link set-up; on failure the screen goes into the test's output.
  bool SetUp_Link() {
    bool present = LinkSetUp(frame_, link_);
    if (!present) {
      std::string screen;
      for (int row = 1; row <= 25; ++row) screen += ScreenRow(row) + "\n";
      ADD_FAILURE() << "no target; the screen:\n" << screen << sim_->Status();
    }
    return present;
  }

  std::string ScreenRow(int row) {
    char text[81];
    ReadRowText(frame_.video(), 1, row, 80, text);
    return text;
  }
  bool ScreenShows(const std::string& text) {
    for (int row = 1; row <= 25; ++row) {
      if (ScreenRow(row).find(text) != std::string::npos) return true;
    }
    return false;
  }

  SystemClock clock_;
  LiveConsole console_{clock_};
  Frame frame_{console_, clock_};
  TargetLink link_;
  std::unique_ptr<Hc11SimRunner> sim_;
};

std::vector<uint8_t> Talker() {
  auto image = TalkerImage();
  return {image.begin(), image.end()};
}

TEST_F(BoardLink, UploadsTheTalkerIntoAFreshEepromAndFindsItAgain) {
  StartBoard({});
  ASSERT_TRUE(SetUp_Link());
  EXPECT_TRUE(ScreenShows("!!!   UPLOAD OKAY    !!!"));
  EXPECT_TRUE(ScreenShows("bytes = " + std::to_string(TalkerImage().size())));
  EXPECT_EQ(sim_->ReadMemory(0xB600, static_cast<unsigned>(TalkerImage().size())), Talker());
  EXPECT_EQ(link_.target_config & 0xF0, 0x00);

  // A second set-up finds the talker with the first "Q".
  ClearScreen(frame_.video(), 0x07);
  ASSERT_TRUE(SetUp_Link());
  EXPECT_FALSE(ScreenShows("UPLOAD OKAY"));
}

// A board set up before the second talker holds the first one: "V" gets no answer,
// the installer rewrites the page in place, and the new talker answers.
TEST_F(BoardLink, ABoardWithTheFirstTalkerIsUpgradedInPlace) {
  StartBoard({});
  ASSERT_TRUE(sim_->WriteMemory(0xB600, std::vector<uint8_t>(std::begin(testing::kFirstTalker),
                                                             std::end(testing::kFirstTalker))));
  SetLineParameters(link_, 1, 9600, 8, Parity::kNone, 1);
  InstallSerialPort(frame_, link_, 1);
  ASSERT_EQ(ResetPrompt(frame_, link_, 10, 5, 0x00, 1), 0);
  SetLineParameters(link_, 1, 9600, 8, Parity::kNone, 1);
  ASSERT_TRUE(SetUp_Link());
  EXPECT_FALSE(ScreenShows("UPLOAD OKAY"));  // the first talker answered "Q"
  EXPECT_EQ(ProbeTalkerVersion(frame_, link_), 1);
  EXPECT_EQ(EnsureCurrentTalker(frame_, link_), 0);
  EXPECT_EQ(link_.talker_version, kTalkerVersion);
  EXPECT_EQ(sim_->ReadMemory(0xB600, static_cast<unsigned>(TalkerImage().size())), Talker());
  // A current talker is left alone.
  EXPECT_EQ(EnsureCurrentTalker(frame_, link_), 0);
  CommandRecord nop;
  nop.count = 1;
  nop.bytes[0] = 0x01;
  EXPECT_EQ(ExecuteInstruction(frame_, link_, nop), 0);
}

TEST_F(BoardLink, SwitchesTheEepromOnFirstWhenConfigHasItOff) {
  StartBoard({.config = 0x0C});
  ASSERT_TRUE(SetUp_Link());
  EXPECT_EQ(link_.target_config & 0x01, 0x01);
  EXPECT_EQ(sim_->ReadMemory(0xB600, static_cast<unsigned>(TalkerImage().size())), Talker());
}

TEST_F(BoardLink, UploadsToThe811E2AtF800) {
  StartBoard({.part = "811e2"});
  ASSERT_TRUE(SetUp_Link());
  EXPECT_EQ(link_.target_config & 0xF0, 0xF0);
  EXPECT_EQ(sim_->ReadMemory(0xF800, static_cast<unsigned>(TalkerImage().size())), Talker());
  // The dump address is set first: after power-up it points anywhere.
  RequestMemory(frame_, link_, false);
  WaitTickBoundaries(frame_, link_, 1, 3);
  EXPECT_EQ(CollectMemory(frame_, link_), 0);
  CommandRecord nop;
  nop.count = 1;
  nop.bytes[0] = 0x01;
  EXPECT_EQ(ExecuteInstruction(frame_, link_, nop), 0);
  EXPECT_EQ(link_.last_reply[0], 'N');
  WaitTickBoundaries(frame_, link_, 1, 3);
  EXPECT_EQ(CollectMemory(frame_, link_), 0);

  // A program from $F800 has its bytes from $FC00 on written there.
  frame_.layout = Layout::kAssembler;
  frame_.target_mode = TargetMode::kPresent;
  std::vector<uint8_t> program(0x400 + 40);
  for (size_t i = 0; i < program.size(); ++i) program[i] = static_cast<uint8_t>(i * 7);
  DownloadAfterAssembly(frame_, link_, 0xF800, program);
  EXPECT_EQ(sim_->ReadMemory(0xFC00, 40),
            std::vector<uint8_t>(program.begin() + 0x400, program.end()));
  EXPECT_EQ(sim_->ReadMemory(0xF800, static_cast<unsigned>(TalkerImage().size())), Talker());
}

TEST_F(BoardLink, RetriesBytesThatDoNotTakeAndGivesUpWhenTheyNeverDo) {
  // Every 3.3 ms pulse is too short: the first byte is programmed three times, then the
  // spent retry counter keeps the next byte's echo from coming in time.
  StartBoard({.program_threshold_ms = 3.5});
  EXPECT_FALSE(LinkSetUp(frame_, link_));
  EXPECT_TRUE(ScreenShows("config = 0D bytes = " + std::to_string(TalkerImage().size())));
  EXPECT_FALSE(ScreenShows("UPLOAD OKAY"));
  std::string status = sim_->Status();
  auto at = status.find("short_pulses=");
  ASSERT_NE(at, std::string::npos) << status;
  EXPECT_GE(std::stoi(status.substr(at + 13)), 4) << status;
  EXPECT_NE(sim_->ReadMemory(0xB600, 1), std::vector<uint8_t>{TalkerImage()[0]});
}

// A board whose EEPROM already holds the talker (uploaded once for all these tests),
// started from the bootloader with 0x00 as F8 does.
class TalkerOnBoard : public BoardLink {
 protected:
  static void SetUpTestSuite() {
    // CTest runs every test in its own process: the uploaded EEPROM is kept under a
    // name made from the talker and the simulator, so the upload happens once.
    struct stat simulator {};
    ::stat(testing::Hc11SimPath().c_str(), &simulator);
    size_t key = std::hash<std::string>{}(std::string(TalkerImage().begin(), TalkerImage().end()) +
                                          std::to_string(simulator.st_mtime) + "/" +
                                          std::to_string(simulator.st_size));
    eeprom_file_ = ::testing::TempDir() + "morva_talker_eeprom_" + std::to_string(key) + ".bin";
    if (std::ifstream(eeprom_file_).good()) return;
    std::string fresh = eeprom_file_ + "." + std::to_string(::getpid());
    SystemClock clock;
    LiveConsole console(clock);
    console.PressKeyWhenScreenShows("UPLOAD OKAY");
    Frame frame(console, clock);
    TargetLink link;
    Hc11SimRunner sim({.reset_on_break = true, .eeprom_path = fresh});
    ASSERT_TRUE(sim.Started()) << sim.LastError();
    link.lines[1] = std::make_unique<SerialDevice>(sim.LinkPath());
    ASSERT_TRUE(LinkSetUp(frame, link));
    sim.Stop();
    std::rename(fresh.c_str(), eeprom_file_.c_str());
  }
  void SetUp() override {
    copy_ =
        ::testing::TempDir() + "morva_talker_eeprom_copy_" + std::to_string(::getpid()) + ".bin";
    ASSERT_EQ(std::system(("cp " + eeprom_file_ + " " + copy_).c_str()), 0);
    StartBoard({.eeprom_path = copy_});
    SetLineParameters(link_, 1, 9600, 8, Parity::kNone, 1);
    InstallSerialPort(frame_, link_, 1);
    ASSERT_EQ(ResetPrompt(frame_, link_, 10, 5, 0x00, 1), 0);
    ASSERT_TRUE(SetUp_Link());
    EXPECT_FALSE(ScreenShows("UPLOAD OKAY"));
    frame_.layout = Layout::kAssembler;
    frame_.target_mode = TargetMode::kPresent;
  }
  // Polls Collect memory until the reply is complete or a second has passed.
  bool CollectAll() {
    int64_t until = clock_.NowMilliseconds() + 1000;
    while (clock_.NowMilliseconds() < until) {
      if (CollectMemory(frame_, link_) == 0) return true;
      WaitTickBoundary(frame_, link_, 1);
    }
    return false;
  }
  // Executes one instruction and, as the main loop does before the next step, takes in
  // the 64 memory bytes that follow the registers.
  int Execute(std::vector<uint8_t> bytes) {
    CommandRecord record;
    record.count = static_cast<uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
    int result = ExecuteInstruction(frame_, link_, record);
    if (result == 0 && !CollectAll()) return -9;
    return result;
  }
  void TearDown() override {
    sim_.reset();
    std::remove(copy_.c_str());
  }

  static inline std::string eeprom_file_;
  std::string copy_;
};

TEST_F(TalkerOnBoard, StartupExchangeClearsUserRamAndReportsRegisters) {
  ASSERT_TRUE(sim_->WriteMemory(0x0010, {0x55, 0xAA}));
  ASSERT_EQ(StartupExchange(frame_, link_), 0);
  EXPECT_EQ(link_.last_reply[0], 'N');
  EXPECT_EQ(link_.last_reply[1] & 0x10, 0x10);  // the restart CCR has I set
  ASSERT_TRUE(CollectAll());
  EXPECT_EQ(sim_->ReadMemory(0x0000, 0x50), std::vector<uint8_t>(0x50, 0));
}

TEST_F(TalkerOnBoard, ExecutesInstructionsWithTheUsersRegisters) {
  ASSERT_EQ(Execute({0x86, 0x42}), 0);  // LDAA #$42
  EXPECT_EQ(link_.last_reply[2], 0x42);
  ASSERT_EQ(Execute({0xCE, 0x12, 0x34}), 0);  // LDX #$1234
  EXPECT_EQ(link_.last_reply[2], 0x42);
  EXPECT_EQ(link_.last_reply[4], 0x12);
  EXPECT_EQ(link_.last_reply[5], 0x34);
  ASSERT_EQ(Execute({0x18, 0xCE, 0xBE, 0xEF}), 0);  // LDY #$BEEF
  EXPECT_EQ(link_.last_reply[6], 0xBE);
  EXPECT_EQ(link_.last_reply[7], 0xEF);
  ASSERT_EQ(Execute({0x36}), 0);  // PSHA: the frame moves below the pushed byte
  ASSERT_EQ(Execute({0x33}), 0);  // PULB
  EXPECT_EQ(link_.last_reply[3], 0x42);
}

TEST_F(TalkerOnBoard, ReportsTakenAndNotTakenBranches) {
  ASSERT_EQ(Execute({0x86, 0x00}), 0);  // LDAA #0: Z set
  ASSERT_EQ(Execute({0x27, 0x03}), 0);  // BEQ +3
  EXPECT_EQ(link_.last_reply[0], 'B');
  ASSERT_EQ(Execute({0x26, 0x03}), 0);  // BNE +3
  EXPECT_EQ(link_.last_reply[0], 'N');
}

TEST_F(TalkerOnBoard, DumpsRamAndTheRegisterBlock) {
  ASSERT_TRUE(sim_->WriteMemory(0x0000, {1, 2, 3, 4}));
  RequestMemory(frame_, link_, false);
  ASSERT_TRUE(CollectAll());
  EXPECT_EQ(std::vector<uint8_t>(link_.memory.begin(), link_.memory.begin() + 64),
            sim_->ReadMemory(0x0000, 64));
  RequestMemory(frame_, link_, true);
  ASSERT_TRUE(CollectAll());
  EXPECT_EQ(link_.memory[0x2B], 0x30);  // BAUD as the talker set it
  EXPECT_EQ(link_.memory[0x2D], 0x0C);  // SCCR2
  // An "I" after "D" carries the register block too.
  ASSERT_EQ(Execute({0x01}), 0);
  ASSERT_TRUE(CollectAll());
  EXPECT_EQ(link_.memory[0x2B], 0x30);
}

TEST_F(TalkerOnBoard, CountByteDigitMeansTheSameAsTheValue) {
  FlushPort(link_, 1);
  const uint8_t command[] = {'I', '3', 0xC6, 0x07, 0x01};  // LDAB #7; NOP
  SendBlock(link_, 1, command);
  uint8_t byte = 0;
  std::vector<uint8_t> reply;
  while (reply.size() < 3 + 8 + 64 && ReceiveByte(frame_, link_, 1, byte, 4) == 0) {
    reply.push_back(byte);
  }
  ASSERT_EQ(reply.size(), 3u + 8 + 64);
  EXPECT_EQ(reply[3], 'N');
  EXPECT_EQ(reply[3 + 3], 0x07);
}

TEST_F(TalkerOnBoard, ACommandCutOffBySilenceRestartsTheTalker) {
  FlushPort(link_, 1);
  const uint8_t lone[] = {'B'};
  SendBlock(link_, 1, lone);
  WaitTickBoundaries(frame_, link_, 1, 12);  // over half a second
  FlushPort(link_, 1);
  const uint8_t probe[] = {'Q'};
  SendBlock(link_, 1, probe);
  uint8_t answer = 0;
  ASSERT_EQ(ReceiveByte(frame_, link_, 1, answer, 2), 0);
  EXPECT_EQ(answer, 'S');
}

TEST_F(TalkerOnBoard, DownloadsOnlyTheUserAreaAndOnlyWhenChanged) {
  std::vector<uint8_t> program(300);
  std::iota(program.begin(), program.end(), 0);
  DownloadAfterAssembly(frame_, link_, 0xB600, program);
  EXPECT_EQ(sim_->ReadMemory(0xB700, 44),
            std::vector<uint8_t>(program.begin() + 256, program.end()));
  EXPECT_EQ(sim_->ReadMemory(0xB600, static_cast<unsigned>(TalkerImage().size())), Talker());
  EXPECT_TRUE(ScreenShows("SAVE"));

  // Rewriting changed bytes over programmed ones needs the byte erase.
  program[260] = 0xFF;
  program[261] = 0x00;
  program[299] = 0xA5;
  DownloadAfterAssembly(frame_, link_, 0xB600, program);
  EXPECT_EQ(sim_->ReadMemory(0xB700, 44),
            std::vector<uint8_t>(program.begin() + 256, program.end()));

  // The talker still answers afterwards.
  CommandRecord nop;
  nop.count = 1;
  nop.bytes[0] = 0x01;
  EXPECT_EQ(ExecuteInstruction(frame_, link_, nop), 0);
}

TEST_F(TalkerOnBoard, AnswersTheVersionProbe) {
  EXPECT_EQ(ProbeTalkerVersion(frame_, link_), kTalkerVersion);
  EXPECT_EQ(link_.talker_version, kTalkerVersion);
}

TEST_F(TalkerOnBoard, DumpsAnyAddressAndLaterRepliesCarryIt) {
  std::array<uint8_t, 16> bytes{};
  ASSERT_EQ(ReadMemory(frame_, link_, 0xB600, bytes), 0);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()),
            std::vector<uint8_t>(TalkerImage().begin(), TalkerImage().begin() + 16));
  // The boot ROM's vectors, read back from the top of its page.
  ASSERT_EQ(ReadMemory(frame_, link_, 0xBFF6, std::span<uint8_t>(bytes.data(), 4)), 0);
  EXPECT_EQ(bytes[0], 0x00);
  EXPECT_EQ(bytes[1], 0xF4);  // SWI -> the pseudo-vector at $00F4
  ASSERT_EQ(Execute({0x01}), 0);
  EXPECT_TRUE(std::equal(link_.memory.begin(), link_.memory.begin() + 4, bytes.begin()));
}

TEST_F(TalkerOnBoard, ExecutesWithoutTheDumpAndReportsTheStackPointer) {
  CommandRecord record;
  record.count = 2;
  record.bytes = {0x86, 0x42};  // LDAA #$42
  ASSERT_EQ(ExecuteWithoutDump(frame_, link_, record), 0);
  EXPECT_EQ(link_.last_reply[0], 'N');
  EXPECT_EQ(link_.last_reply[2], 0x42);
  EXPECT_EQ(link_.last_sp, 0x00C3);  // the frame after a restart ends below $00C4
  record.count = 1;
  record.bytes[0] = 0x36;  // PSHA
  ASSERT_EQ(ExecuteWithoutDump(frame_, link_, record), 0);
  EXPECT_EQ(link_.last_sp, 0x00C2);
  EXPECT_EQ(sim_->ReadMemory(0x00C3, 1), std::vector<uint8_t>{0x42});
  // Nothing follows the reply: the line stays quiet.
  uint8_t byte = 0;
  EXPECT_EQ(ReceiveByte(frame_, link_, 1, byte, 3), 1);
  // A taken branch (BRA with the offset set to +3) still reports "B".
  record.count = 2;
  record.bytes = {0x20, 0x03};
  ASSERT_EQ(ExecuteWithoutDump(frame_, link_, record), 0);
  EXPECT_EQ(link_.last_reply[0], 'B');
}

TEST_F(TalkerOnBoard, WritesRamRegistersAndEepromAndReadsThemBack) {
  const std::vector<uint8_t> ram = {0x11, 0x22, 0x33};
  ASSERT_EQ(WriteMemory(frame_, link_, 0x0020, ram), 0);
  EXPECT_EQ(sim_->ReadMemory(0x0020, 3), ram);
  const std::vector<uint8_t> eeprom = {0x3F, 0xA5};
  ASSERT_EQ(WriteMemory(frame_, link_, 0xB7F0, eeprom), 0);
  EXPECT_EQ(sim_->ReadMemory(0xB7F0, 2), eeprom);
  ASSERT_EQ(WriteMemory(frame_, link_, 0xB7F0, std::vector<uint8_t>{0x86}), 0);
  EXPECT_EQ(sim_->ReadMemory(0xB7F0, 1), std::vector<uint8_t>{0x86});
  // TOC1 in the register block takes a plain write.
  ASSERT_EQ(WriteMemory(frame_, link_, 0x1016, std::vector<uint8_t>{0x12, 0x34}), 0);
  EXPECT_EQ(sim_->ReadMemory(0x1016, 2), (std::vector<uint8_t>{0x12, 0x34}));
}

// Polls the stop report for up to `milliseconds`; returns whether it came.
bool WaitForStop(Frame& frame, TargetLink& link, SystemClock& clock, int64_t milliseconds) {
  int64_t until = clock.NowMilliseconds() + milliseconds;
  while (clock.NowMilliseconds() < until) {
    if (CollectStopReport(frame, link) == 0) return true;
    WaitTickBoundary(frame, link, frame.com_port);
  }
  return false;
}

TEST_F(TalkerOnBoard, RunsAProgramUntilItsSwiAndCarriesOn) {
  // $0000: LDAA #$5A, LDX #$1234, SWI.
  ASSERT_TRUE(sim_->WriteMemory(0x0000, {0x86, 0x5A, 0xCE, 0x12, 0x34, 0x3F}));
  ASSERT_EQ(StartProgram(frame_, link_, 0x0000), 0);
  ASSERT_TRUE(WaitForStop(frame_, link_, clock_, 2000));
  EXPECT_EQ(StopReportPc(link_), 0x0006);  // just after the SWI
  EXPECT_EQ(link_.last_reply[2], 0x5A);
  EXPECT_EQ(link_.last_reply[4], 0x12);
  EXPECT_EQ(link_.last_reply[5], 0x34);
  EXPECT_EQ(link_.last_sp, 0x00C3);
  // The talker goes on with the program's registers.
  CommandRecord record;
  record.count = 1;
  record.bytes[0] = 0x4C;  // INCA
  ASSERT_EQ(ExecuteWithoutDump(frame_, link_, record), 0);
  EXPECT_EQ(link_.last_reply[2], 0x5B);
  EXPECT_EQ(link_.last_reply[4], 0x12);
  EXPECT_EQ(link_.last_sp, 0x00C3);
}

TEST_F(TalkerOnBoard, AReturnAddressPutOnTheChipsStackIsTakenByTheProgramsRts) {
  // $0000: NOP, RTS; $0010: SWI.
  ASSERT_TRUE(sim_->WriteMemory(0x0000, {0x01, 0x39}));
  ASSERT_TRUE(sim_->WriteMemory(0x0010, {0x3F}));
  CommandRecord des;
  des.count = 2;
  des.bytes = {0x34, 0x34};  // DES, DES: room for one address, no flag changed
  ASSERT_EQ(ExecuteWithoutDump(frame_, link_, des), 0);
  const uint16_t sp = link_.last_sp;
  EXPECT_EQ(sp, 0x00C1);
  ASSERT_EQ(
      WriteMemory(frame_, link_, static_cast<uint16_t>(sp + 1), std::vector<uint8_t>{0x00, 0x10}),
      0);
  ASSERT_EQ(StartProgram(frame_, link_, 0x0000), 0);
  ASSERT_TRUE(WaitForStop(frame_, link_, clock_, 2000));
  EXPECT_EQ(StopReportPc(link_), 0x0011);
  EXPECT_EQ(link_.last_sp, 0x00C3);
}

TEST_F(TalkerOnBoard, ARunTakesTheChipsOwnTime) {
  // $0000: LDAA #2; OUTER LDX #50000; INNER DEX; BNE INNER; DECA; BNE OUTER; SWI:
  // 100,000 passes of 6 cycles, 600,000 E cycles in all (0.3 s at 2 MHz).
  ASSERT_TRUE(sim_->WriteMemory(
      0x0000, {0x86, 0x02, 0xCE, 0xC3, 0x50, 0x09, 0x26, 0xFD, 0x4A, 0x26, 0xF7, 0x3F}));
  ASSERT_EQ(StartProgram(frame_, link_, 0x0000), 0);
  const auto before = sim_->Registers();
  const int64_t started = clock_.NowMilliseconds();
  ASSERT_TRUE(WaitForStop(frame_, link_, clock_, 5000));
  const int64_t wall_ms = clock_.NowMilliseconds() - started;
  const auto after = sim_->Registers();
  ASSERT_TRUE(before && after);
  const double chip_ms = static_cast<double>(after->cycles - before->cycles) / 2000.0;
  std::printf("run of 600,000 E cycles: %lld ms on the wall, %.0f ms of chip time\n",
              static_cast<long long>(wall_ms), chip_ms);
  EXPECT_EQ(StopReportPc(link_), 0x000C);
  // At full speed: stepped, the 300,000 instructions would take hours. The bound leaves
  // room for a loaded machine that slows the simulator down.
  EXPECT_LT(wall_ms, 3000);
}

TEST_F(TalkerOnBoard, AStopRequestEndsALoopWithInterruptsOnButNotWithThemMasked) {
  // $0000: CLI, BRA *.
  ASSERT_TRUE(sim_->WriteMemory(0x0000, {0x0E, 0x20, 0xFE}));
  ASSERT_EQ(StartProgram(frame_, link_, 0x0000), 0);
  EXPECT_FALSE(WaitForStop(frame_, link_, clock_, 200));
  RequestStop(frame_, link_);
  ASSERT_TRUE(WaitForStop(frame_, link_, clock_, 1000));
  EXPECT_EQ(StopReportPc(link_), 0x0001);
  EXPECT_EQ(link_.last_reply[1] & 0x10, 0);  // the program's own CCR, I clear
  EXPECT_EQ(sim_->ReadMemory(0x102D, 1), std::vector<uint8_t>{0x0C});
  ASSERT_EQ(ProbeTalkerVersion(frame_, link_), kTalkerVersion);  // the stop byte was dropped

  // $0010: SEI, BRA *: the request cannot reach the program.
  ASSERT_TRUE(sim_->WriteMemory(0x0010, {0x0F, 0x20, 0xFE}));
  ASSERT_EQ(StartProgram(frame_, link_, 0x0010), 0);
  RequestStop(frame_, link_);
  EXPECT_FALSE(WaitForStop(frame_, link_, clock_, 600));
}

TEST_F(TalkerOnBoard, DownloadsAProgramInTheUserAreaAtItsOwnAddress) {
  std::vector<uint8_t> program = {0x86, 0x01, 0x39};
  DownloadAfterAssembly(frame_, link_, 0xB780, program);
  EXPECT_EQ(sim_->ReadMemory(0xB780, 3), program);
}

}  // namespace
}  // namespace morva
