// The cycle counter against the simulated board: stepping a known loop with F7 shows
// the same number of E cycles as the simulator counts when it runs the same bytes
// from the same address up to the SWI; Alt-0 starts the count again from zero.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "hc11sim_runner.h"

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

std::string S19(uint16_t address, const std::vector<uint8_t>& bytes) {
  char text[16];
  const unsigned count = static_cast<unsigned>(bytes.size()) + 3;
  unsigned sum = count + (address >> 8) + (address & 0xFF);
  std::snprintf(text, sizeof text, "S1%02X%04X", count, address);
  std::string record = text;
  for (uint8_t value : bytes) {
    std::snprintf(text, sizeof text, "%02X", value);
    record += text;
    sum += value;
  }
  std::snprintf(text, sizeof text, "%02X\n", static_cast<uint8_t>(~sum));
  record += text;
  const unsigned end_sum = 3 + (address >> 8) + (address & 0xFF);
  std::snprintf(text, sizeof text, "S903%04X%02X\n", address, static_cast<uint8_t>(~end_sum));
  return record + text;
}

// The E cycles hc11sim --run counts from the program's start up to its SWI, or -1.
long SimulatorCycles() {
  char path[] = "/tmp/morva-cycles-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return -1;
  close(fd);
  std::ofstream(path) << S19(kLoopStart, kLoopBytes);
  const std::string command = Hc11SimPath() + " --run " + path + " --until swi 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[1024];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  pclose(pipe);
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

using CycleCounterOnTheBoardTest = EndToEndTest;

TEST_F(CycleCounterOnTheBoardTest, SteppingALoopCountsWhatTheChipTakes) {
  const long expected = SimulatorCycles();
  ASSERT_GT(expected, 0) << "hc11sim --run gave no cycle count";

  Hc11SimOptions options;
  options.reset_on_break = true;
  Hc11SimRunner sim(options);
  ASSERT_TRUE(sim.Started()) << sim.LastError();
  WriteFile("LOOP.ASS", kLoop);
  StartMorva({"LOOP.ASS"}, sim.LinkPath());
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

}  // namespace
}  // namespace morva::testing
