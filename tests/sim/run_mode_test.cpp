// hc11sim --run: an S19 program loaded as a programmer would, run until SWI or for a
// number of cycles, with its SCI output and one register line on standard output.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "s19.h"
#include "support/hc11sim_runner.h"
#include "support/s_records.h"

namespace morva::sim {
namespace {

using morva::testing::S1Record;

struct RunResult {
  int status{-1};
  std::string output;
};

RunResult RunSimulator(const std::string& s19_text, const std::string& arguments) {
  char path[] = "/tmp/hc11sim-run-XXXXXX";
  const int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  std::ofstream(path) << s19_text;
  const std::string command =
      morva::testing::Hc11SimPath() + " --run " + path + " " + arguments + " 2>&1";
  RunResult result;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, count);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  unlink(path);
  return result;
}

// At $B600: set up the SCI, send "Hi\n", then LDAA #$12 LDAB #$34 MUL and SWI.
const std::vector<uint8_t> kProgram = {
    0xCE, 0x10, 0x00,        // LDX #$1000
    0x86, 0x30, 0xA7, 0x2B,  // LDAA #$30  STAA BAUD,X
    0x86, 0x0C, 0xA7, 0x2D,  // LDAA #$0C  STAA SCCR2,X
    0x18, 0xCE, 0xB6, 0x24,  // LDY #text
    0x18, 0xA6, 0x00,        // loop: LDAA 0,Y
    0x27, 0x0A,              // BEQ done
    0x1F, 0x2E, 0x80, 0xFC,  // wait: BRCLR SCSR,X #$80 wait
    0xA7, 0x2F,              // STAA SCDR,X
    0x18, 0x08,              // INY
    0x20, 0xF1,              // BRA loop
    0x86, 0x12, 0xC6, 0x34,  // done: LDAA #$12 LDAB #$34
    0x3D, 0x3F,              // MUL  SWI
    'H',  'i',  '\n', 0x00,  // text
};

TEST(RunMode, runs_until_swi_printing_sci_output_and_registers) {
  const RunResult result = RunSimulator(S1Record(0xB600, kProgram) + "S903B60046\n", "");
  EXPECT_EQ(result.status, 0) << result.output;
  ASSERT_EQ(result.output.substr(0, 3), "Hi\n") << result.output;
  EXPECT_NE(result.output.find("A=03 B=A8 X=1000 Y=B627 SP=00FF PC=B623 CCR=D1 cycles="),
            std::string::npos)
      << result.output;
}

TEST(RunMode, stops_after_a_number_of_cycles) {
  // $0000: INX, BRA back: X counts passes of 6 cycles.
  const RunResult result = RunSimulator(S1Record(0x0000, {0x08, 0x20, 0xFD}), "--cycles 600");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("X=0064 "), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("cycles=600"), std::string::npos) << result.output;
}

TEST(RunMode, reports_a_program_that_never_reaches_swi) {
  const RunResult result = RunSimulator(S1Record(0x0000, {0x20, 0xFE}), "--max-cycles 10000");
  EXPECT_EQ(result.status, 1) << result.output;
  EXPECT_NE(result.output.find("gave up"), std::string::npos) << result.output;
}

TEST(RunMode, rejects_bad_records_and_data_outside_memory) {
  EXPECT_EQ(RunSimulator("S1040000FFFF\n", "").status, 2);  // bad checksum
  const RunResult outside = RunSimulator(S1Record(0x4000, {0x01}), "");
  EXPECT_EQ(outside.status, 2);
  EXPECT_NE(outside.output.find("$4000"), std::string::npos) << outside.output;
}

TEST(S19, parses_records_and_entry) {
  S19Image image;
  std::string error;
  ASSERT_TRUE(ParseS19(S1Record(0xB600, {1, 2, 3}) + "S9030000FC\n", image, error)) << error;
  ASSERT_EQ(image.chunks.size(), 1u);
  EXPECT_EQ(image.chunks[0].address, 0xB600);
  EXPECT_EQ(image.chunks[0].bytes, (std::vector<uint8_t>{1, 2, 3}));
  ASSERT_TRUE(image.entry.has_value());
  EXPECT_EQ(*image.entry, 0x0000);
  EXPECT_FALSE(ParseS19("S1030000\n", image, error));
  EXPECT_NE(error.find("line 1"), std::string::npos);
  EXPECT_FALSE(ParseS19("hello\n", image, error));
  EXPECT_FALSE(ParseS19("", image, error));
}

}  // namespace
}  // namespace morva::sim
