// The cycle counter against the simulated board: stepping a known loop with F7 shows
// the same number of E cycles as the simulator counts when it runs the same bytes
// from the same address up to the SWI; Alt-0 starts the count again from zero. Go adds
// the cycles of a run as hc11sim counts them, and "?" for one longer than the timer's
// period.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "support/run_command.h"
#include "support/s_records.h"

namespace morva::testing {
namespace {

constexpr char kLoop[] =
    "* LOOP.ASS: a counted loop\r\n"  // 1
    "        ORG  $B700\r\n"          // 2
    "START   LDAB #3\r\n"             // 3
    "LOOP    DECB\r\n"                // 4
    "        BNE  LOOP\r\n"           // 5
    "        LDX  #$1234\r\n"         // 6
    "        INX\r\n"                 // 7
    "        MUL\r\n"                 // 8
    "        SWI\r\n";                // 9

// The same program's bytes, as the listing shows them.
const std::vector<uint8_t> kLoopBytes = {0xC6, 0x03, 0x5A, 0x26, 0xFD, 0xCE,
                                         0x12, 0x34, 0x08, 0x3D, 0x3F};
constexpr uint16_t kLoopStart = 0xB700;

// The lines F7 goes to from line 3 up to the SWI.
constexpr int kStepLines[] = {4, 5, 4, 5, 4, 5, 6, 7, 8, 9};

// A short loop and a long one, each ended by an SWI: Go counts the first exactly and
// cannot count the second, which runs longer than one period of the chip's timer.
constexpr char kRuns[] =
    "* RUNS.ASS: two runs at full speed\r\n"      // 1
    "        ORG  $B700\r\n"                      // 2
    "START   LDAB #200\r\n"                       // 3
    "LOOP    DECB\r\n"                            // 4
    "        BNE  LOOP\r\n"                       // 5
    "        SWI\r\n"                             // 6
    "LONG    LDX  #20000     120,000 cycles\r\n"  // 7
    "LONGL   DEX\r\n"                             // 8
    "        BNE  LONGL\r\n"                      // 9
    "        SWI\r\n"                             // 10
    "        NOP\r\n";                            // 11
const std::vector<uint8_t> kShortRunBytes = {0xC6, 200, 0x5A, 0x26, 0xFD, 0x3F};

constexpr char kShiftF9[] = "\x1b[20;2~";

// The E cycles hc11sim --run counts from the program's start up to its SWI, or -1.
long SimulatorCycles(uint16_t start = kLoopStart, const std::vector<uint8_t>& bytes = kLoopBytes) {
  char path[] = "/tmp/morva-cycles-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return -1;
  close(fd);
  std::ofstream(path) << S1Record(start, bytes) + S9Record(start);
  const std::string command = Hc11SimPath() + " --run " + path + " --until swi 2>&1";
  const std::string output = RunCommand(command);
  unlink(path);
  const size_t at = output.find("cycles=");
  if (at == std::string::npos) return -1;
  return std::strtol(output.c_str() + at + 7, nullptr, 10);
}

// The counter's total as the register panel shows it (eight digits, right-aligned).
std::string TotalCells(long cycles) {
  char text[16];
  std::snprintf(text, sizeof text, "%8ld", cycles);
  return text;
}

using CycleCounterOnTheBoardTest = OnTheBoardTest;

TEST_F(CycleCounterOnTheBoardTest, SteppingALoopCountsWhatTheChipTakes) {
  const long expected = SimulatorCycles();
  ASSERT_GT(expected, 0) << "hc11sim --run gave no cycle count";

  ASSERT_NO_FATAL_FAILURE(StartOnTheBoard("LOOP.ASS", kLoop));
  ASSERT_TRUE(WaitForLine(3)) << Screen();
  EXPECT_TRUE(WaitForCells(66, 13, TotalCells(0), 5000)) << Screen();

  for (int line : kStepLines) {
    SCOPED_TRACE(::testing::Message() << "F7 to line " << line);
    session->Send(keys::kF7);
    ASSERT_TRUE(WaitForLine(line)) << Screen();
  }
  EXPECT_TRUE(WaitForCells(66, 13, TotalCells(expected), 5000)) << Screen();
  EXPECT_EQ(Cells(74, 13, 5), " +10 ") << Screen();  // MUL, the last step

  session->Send(
      "\x1b"
      "0");  // Alt-0
  EXPECT_TRUE(WaitForCells(66, 13, TotalCells(0), 5000)) << Screen();
  EXPECT_EQ(Cells(74, 13, 5), " +0  ") << Screen();
}

TEST_F(CycleCounterOnTheBoardTest, GoCountsARunShorterThanTheTimersPeriodAndNotALongerOne) {
  const long expected = SimulatorCycles(kLoopStart, kShortRunBytes);
  ASSERT_GT(expected, 0) << "hc11sim --run gave no cycle count";

  Hc11SimOptions options;
  options.reset_on_break = true;
  Hc11SimRunner sim(options);
  ASSERT_TRUE(sim.Started()) << sim.LastError();
  WriteFile("RUNS.ASS", kRuns);
  StartMorva({"RUNS.ASS"}, sim.LinkPath());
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
  ASSERT_TRUE(WaitForLine(3)) << Screen();
  EXPECT_TRUE(WaitForCells(66, 13, TotalCells(0), 5000)) << Screen();

  // Go from START stops after the first SWI, on LONG's line.
  session->Send(kShiftF9);
  ASSERT_TRUE(WaitForLine(7, 30000)) << Screen();
  EXPECT_TRUE(WaitForCells(66, 13, TotalCells(expected), 5000)) << Screen();
  EXPECT_EQ(Cells(74, 13, 5), " +0  ") << Screen();  // a run is no step

  // 120,000 cycles: the timer wrapped, the total is not known.
  session->Send(kShiftF9);
  ASSERT_TRUE(WaitForLine(11, 30000)) << Screen();
  EXPECT_TRUE(WaitForCells(65, 13, "        ?", 5000)) << Screen();

  session->Send(
      "\x1b"
      "0");  // Alt-0
  EXPECT_TRUE(WaitForCells(66, 13, TotalCells(0), 5000)) << Screen();
}

}  // namespace
}  // namespace morva::testing
