// Go, breakpoints and step over against the simulated board: a 100,000-pass loop runs
// at the chip's speed into a breakpoint with the registers a plain run of the same
// program ends with; step over runs a 50,000-cycle subroutine; Go from inside a
// subroutine entered with F7 returns through its RTS, and F7 on the RTS of a
// subroutine Go stopped in returns to the caller; Esc stops a loop with interrupts
// enabled; with them masked the notice asks for F8, which brings the talker back.
// After every stop the EEPROM holds the program as assembled.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/board_fixture.h"
#include "hc11sim_runner.h"
#include "target/first_talker.h"

namespace morva::testing {
namespace {

constexpr char kShiftF7[] = "\x1b[18;2~";
constexpr char kShiftF9[] = "\x1b[20;2~";
constexpr char kF12[] = "\x1b[24~";

// Line numbers are those of the editor, counted from 1.
std::string GoSource(const char* origin, const char* after_loop) {
  return std::string("* GO.ASS\r\n") +        // 1
         "        ORG  " + origin + "\r\n" +  // 2
         "START   LDAB #$11\r\n"              // 3
         "        LDY  #$2222\r\n"            // 4
         "        LDAA #2\r\n"                // 5
         "OUTER   LDX  #50000\r\n"            // 6
         "INNER   DEX\r\n"                    // 7
         "        BNE  INNER\r\n"             // 8
         "        DECA\r\n"                   // 9
         "        BNE  OUTER\r\n" +           // 10
         "AFTER   " +
         after_loop + "\r\n" +                         // 11
         "        JSR  SUB\r\n"                        // 12
         "        NOP\r\n"                             // 13
         "        JSR  SUB2\r\n"                       // 14
         "        INCB\r\n"                            // 15
         "        CLI\r\n"                             // 16
         "SPIN    BRA  SPIN\r\n"                       // 17
         "MASKED  SEI\r\n"                             // 18
         "MSPIN   BRA  MSPIN\r\n"                      // 19
         "SUB     LDY  #7142     7 cycles a pass\r\n"  // 20
         "SUBL    DEY\r\n"                             // 21
         "        BNE  SUBL\r\n"                       // 22
         "        RTS\r\n"                             // 23
         "SUB2    LDAA #$33\r\n"                       // 24
         "        NOP\r\n"                             // 25
         "        RTS\r\n";                            // 26
}

struct Part {
  const char* name;
  const char* sim_part;
  const char* origin;
  uint16_t start;
  bool first_talker;  // the board holds the first talker, which the link replaces
};

class GoOnTheBoardTest : public BoardTest, public ::testing::WithParamInterface<Part> {
 protected:
  // Assembles the source with morva-asm; returns the raw bytes (empty on failure).
  std::vector<uint8_t> Assemble(const std::string& source, const std::string& s19 = "") {
    const std::string path = (directory / "ref.ass").string();
    const std::string binary = (directory / "ref.bin").string();
    WriteFile("ref.ass", source);
    std::string command = BuildPath("tools/morva-asm") + " -b " + binary;
    if (!s19.empty()) command += " -o " + s19;
    if (std::system((command + " " + path + " >/dev/null 2>&1").c_str()) != 0) return {};
    std::ifstream in(binary, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  // The line `hc11sim --run` prints for the program, which stops at its SWI.
  std::string PlainRun(const std::string& source) {
    const std::string s19 = (directory / "ref.s19").string();
    if (Assemble(source, s19).empty()) return "no object";
    std::string command = Hc11SimPath() + " --run " + s19 + " --part " + GetParam().sim_part;
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    char chunk[512];
    size_t got;
    while (pipe && (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
    if (pipe) ::pclose(pipe);
    return output;
  }
  // Like StartMorva, with the English texts the notices are checked in.
  void StartMorvaInEnglish(const std::string& file, const std::string& com2) {
    SessionOptions options;
    options.argv = {BuildPath("src/morva"), file};
    options.directory = directory.string();
    options.environment = {
        {"MORVA_COM2", com2}, {"MORVA_COM1", "/nonexistent"}, {"MORVA_LANG", "en"}};
    session = std::make_unique<TerminalSession>(options);
  }
  void Press(const char* key, int line, int caller = __builtin_LINE()) {
    session->Send(key);
    ASSERT_TRUE(WaitForLine(line, 30000)) << "from line " << caller << "\n" << Screen();
  }
  void ToggleBreakpointOn(int line) {
    GoToLine(line);
    session->Send(kF12);
    session->Pump(200);
  }
  bool EepromHoldsTheImage(Hc11SimRunner& sim, const std::vector<uint8_t>& image) {
    // Only the user area is downloaded: from $B700 or $FC00 on.
    return sim.ReadMemory(GetParam().start, static_cast<unsigned>(image.size())) == image;
  }
};

TEST_P(GoOnTheBoardTest, BreakpointsGoAndStepOverFollowTheChip) {
  const Part& part = GetParam();
  Hc11SimOptions options;
  options.reset_on_break = true;
  options.part = part.sim_part;
  Hc11SimRunner sim(options);
  ASSERT_TRUE(sim.Started()) << sim.LastError();
  if (part.first_talker) {
    // A board set up before the second talker: the first one in the EEPROM, started by
    // the bootloader on a short break (read as $00).
    ASSERT_TRUE(sim.WriteMemory(
        0xB600, std::vector<uint8_t>(std::begin(kFirstTalker), std::end(kFirstTalker))));
    ASSERT_TRUE(sim.SendBreak(20));
  }
  const std::string source = GoSource(part.origin, "LDAB #$77");
  const std::vector<uint8_t> image = Assemble(source);
  ASSERT_FALSE(image.empty());
  WriteFile("GO.ASS", source);
  StartMorvaInEnglish("GO.ASS", sim.LinkPath());
  ASSERT_TRUE(WaitForLink()) << Screen();
  if (part.first_talker) {
    // Replaced in place: no reset for a bootloader upload (the one reset is the break).
    EXPECT_NE(sim.Status().find(" resets=1 "), std::string::npos) << sim.Status();
    EXPECT_NE(sim.ReadMemory(0xB600, sizeof kFirstTalker),
              std::vector<uint8_t>(std::begin(kFirstTalker), std::end(kFirstTalker)));
  }
  char first[16];
  std::snprintf(first, sizeof first, "%04X C611", part.start);
  ASSERT_TRUE(WaitForCells(1, 4, first, 30000)) << Screen();
  ASSERT_TRUE(session->WaitFor([&] { return EepromHoldsTheImage(sim, image); }, 30000));
  ASSERT_TRUE(WaitForLine(3)) << Screen();

  // F9's stepping run stops on a breakpoint's line.
  ToggleBreakpointOn(5);
  GoToLine(3);
  Press(keys::kF9, 5);
  session->Pump(1000);
  EXPECT_EQ(Cells(61, 16, 8), LineStatus(5)) << Screen();
  ToggleBreakpointOn(5);  // off again

  // Go from the start into the breakpoint after 100,000 passes (600,000 E cycles).
  ToggleBreakpointOn(11);
  EXPECT_EQ(session->AttributeAt(1, 12), 0x4F);  // its address, white on red
  GoToLine(3);
  const auto registers_before = sim.Registers();
  const auto started = std::chrono::steady_clock::now();
  Press(kShiftF9, 11);
  const double wall_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  const auto registers_after = sim.Registers();
  ASSERT_TRUE(registers_before && registers_after);
  const uint64_t cycles = registers_after->cycles - registers_before->cycles;
  std::printf("Go into the breakpoint: %.0f ms wall time for %llu E cycles (%.0f ms at 2 MHz)\n",
              wall_ms, static_cast<unsigned long long>(cycles), cycles / 2000.0);
  RecordProperty("go_wall_ms", static_cast<int>(wall_ms));
  RecordProperty("go_cycles", static_cast<int>(cycles));
  EXPECT_GE(cycles, 600000u);
  EXPECT_TRUE(WaitForCells(59, 10, "A= $  00")) << Screen();
  EXPECT_TRUE(WaitForCells(59, 11, "B= $  11")) << Screen();
  EXPECT_TRUE(WaitForCells(59, 14, "X= $0000")) << Screen();
  EXPECT_TRUE(WaitForCells(59, 15, "Y= $2222")) << Screen();
  // The same program run plainly, with an SWI where the breakpoint is.
  const std::string plain = PlainRun(GoSource(part.origin, "SWI"));
  EXPECT_NE(plain.find("A=00 B=11 X=0000 Y=2222"), std::string::npos) << plain;
  std::printf("hc11sim --run of the same program: %s", plain.c_str());
  EXPECT_TRUE(EepromHoldsTheImage(sim, image));

  // Step over a JSR whose subroutine takes 50,000 cycles.
  Press(keys::kF7, 12);
  EXPECT_TRUE(WaitForCells(59, 11, "B= $  77")) << Screen();
  Press(kShiftF7, 13);
  EXPECT_TRUE(WaitForCells(59, 15, "Y= $0000")) << Screen();
  EXPECT_TRUE(EepromHoldsTheImage(sim, image));

  // F7 into SUB2, then Go from inside it: its RTS returns to the caller's next line.
  ToggleBreakpointOn(15);
  GoToLine(13);
  Press(keys::kF7, 14);
  Press(keys::kF7, 24);
  Press(keys::kF7, 25);
  EXPECT_TRUE(WaitForCells(59, 10, "A= $  33")) << Screen();
  Press(kShiftF9, 15);
  EXPECT_TRUE(EepromHoldsTheImage(sim, image));

  // Go stopped inside SUB2 by a breakpoint; F7 on its RTS takes the chip's return address.
  ToggleBreakpointOn(25);
  GoToLine(14);
  Press(kShiftF9, 25);
  Press(keys::kF7, 26);
  Press(keys::kF7, 15);
  Press(keys::kF7, 16);
  EXPECT_TRUE(WaitForCells(59, 11, "B= $  78")) << Screen();
  EXPECT_TRUE(EepromHoldsTheImage(sim, image));

  // Esc stops an endless loop with interrupts enabled, on the loop's line.
  Press(keys::kF7, 17);
  session->Send(kShiftF9);
  ASSERT_TRUE(session->WaitForText("RUNNING", kScreenDeadlineMs)) << Screen();
  session->Send("x");  // typing is refused while it runs
  session->Pump(300);
  session->Send(keys::kEsc);
  ASSERT_TRUE(session->WaitFor([&] { return Screen().find("RUNNING") == std::string::npos; },
                               kScreenDeadlineMs))
      << Screen();
  ASSERT_TRUE(WaitForLine(17)) << Screen();
  // The breakpoints go back before the panels are drawn again.
  EXPECT_TRUE(session->WaitFor([&] { return EepromHoldsTheImage(sim, image); }, kScreenDeadlineMs));
  EXPECT_TRUE(WaitForCells(3, 25, "REGISTER $1000-$103F")) << Screen();

  // With interrupts masked the notice comes, and F8 brings the talker back.
  GoToLine(18);
  session->Send(kShiftF9);
  ASSERT_TRUE(session->WaitForText("RUNNING", kScreenDeadlineMs)) << Screen();
  session->Send(keys::kEsc);
  ASSERT_TRUE(session->WaitForText("no answer from the", kScreenDeadlineMs)) << Screen();
  session->Send(keys::kF8);
  ASSERT_TRUE(session->WaitFor(
      [&] { return Screen().find("no answer from the") == std::string::npos; }, 30000))
      << Screen();
  ASSERT_TRUE(session->WaitFor([&] { return EepromHoldsTheImage(sim, image); }, 30000));
  GoToLine(3);
  Press(keys::kF7, 4);
  EXPECT_TRUE(WaitForCells(59, 11, "B= $  11", 5000)) << Screen();
}

INSTANTIATE_TEST_SUITE_P(Parts, GoOnTheBoardTest,
                         ::testing::Values(Part{"A8", "a8", "$B700", 0xB700, false},
                                           Part{"E2", "811e2", "$FC00", 0xFC00, false},
                                           Part{"A8UpgradedTalker", "a8", "$B700", 0xB700, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morva::testing
