// The real program against the simulated board: a source that uses every kind of step
// is stepped with F7 line by line, run with F9 into its final loop and stopped with Esc;
// F4 and F10 switch the panels. After each step the cursor must stand on the line the
// chip went to and the register panel must show what the chip computed.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "board_fixture.h"

namespace morva::testing {
namespace {

// Line numbers are those of the editor, counted from 1.
constexpr char kSteps[] =
    "* STEPS.ASS: one step of every kind\r\n"     // 1
    "        ORG  $B700\r\n"                      // 2
    "START   LDAA #1\r\n"                         // 3
    "        BEQ  SKIP0    not taken\r\n"         // 4
    "        CLRA\r\n"                            // 5
    "SKIP0   BEQ  SKIP     taken\r\n"             // 6
    "        INCA\r\n"                            // 7
    "SKIP    LDX  #$30\r\n"                       // 8
    "        LDAA #$55\r\n"                       // 9
    "        STAA 0,X\r\n"                        // 10
    "        BRSET $30,#$01,BITS\r\n"             // 11
    "        NOP\r\n"                             // 12
    "BITS    LDY  #$30\r\n"                       // 13
    "        BRSET 0,Y,#$02,START\r\n"            // 14
    "        JSR  SUB1\r\n"                       // 15
    "        LDAB #3\r\n"                         // 16
    "LOOP    DECB\r\n"                            // 17
    "        BNE  LOOP\r\n"                       // 18
    "        BRA  FWD\r\n"                        // 19
    "BACK    JMP  NEXT\r\n"                       // 20
    "FWD     BRA  BACK\r\n"                       // 21
    "NEXT    LDX  #TGTX\r\n"                      // 22
    "        JMP  0,X\r\n"                        // 23
    "        NOP\r\n"                             // 24
    "TGTX    LDY  #TGTY\r\n"                      // 25
    "        JMP  0,Y\r\n"                        // 26
    "        NOP\r\n"                             // 27
    "TGTY    JSR  $40      INCA, RTS in RAM\r\n"  // 28
    "        LDAA #$80\r\n"                       // 29
    "DONE    BRA  DONE\r\n"                       // 30
    "SUB1    BSR  SUB2\r\n"                       // 31
    "        INCA\r\n"                            // 32
    "        RTS\r\n"                             // 33
    "SUB2    INCB\r\n"                            // 34
    "        RTS\r\n";                            // 35

// One F7: the line it must end on and, where the step sets one, a register line.
struct ExpectedStep {
  int line;
  int panel_row;           // 0 when nothing is checked
  const char* panel_text;  // the start of that register line
};

constexpr ExpectedStep kStepsFromStart[] = {
    {4, 10, "A= $  01"},   // LDAA #1
    {5, 0, nullptr},       // BEQ not taken
    {6, 10, "A= $  00"},   // CLRA
    {8, 0, nullptr},       // BEQ taken
    {9, 14, "X= $0030"},   // LDX #$30
    {10, 10, "A= $  55"},  // LDAA #$55
    {11, 0, nullptr},      // STAA 0,X
    {13, 0, nullptr},      // BRSET taken
    {14, 15, "Y= $0030"},  // LDY #$30
    {15, 0, nullptr},      // BRSET 0,Y with the $18 prebyte, not taken
    {31, 0, nullptr},      // JSR SUB1
    {34, 0, nullptr},      // BSR SUB2
    {35, 0, nullptr},      // INCB
    {32, 0, nullptr},      // RTS to SUB1
    {33, 10, "A= $  56"},  // INCA
    {16, 0, nullptr},      // RTS to the main line
    {17, 11, "B= $  03"},  // LDAB #3
    {18, 11, "B= $  02"},  // DECB
    {17, 0, nullptr},      // BNE taken
    {18, 11, "B= $  01"}, {17, 0, nullptr},
    {18, 11, "B= $  00"}, {19, 0, nullptr},  // BNE not taken
    {21, 0, nullptr},                        // BRA forwards
    {20, 0, nullptr},                        // BRA backwards
    {22, 0, nullptr},                        // JMP extended
    {23, 0, nullptr},                        // LDX #TGTX
    {25, 0, nullptr},                        // JMP 0,X
    {26, 0, nullptr},                        // LDY #TGTY
    {28, 0, nullptr},                        // JMP 0,Y
    {29, 10, "A= $  57"},                    // JSR direct: the subroutine ran on the chip
};

using SteppingOnTheBoardTest = OnTheBoardTest;

TEST_F(SteppingOnTheBoardTest, EveryKindOfStepFollowsTheChip) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheBoard("STEPS.ASS", kSteps));
  ASSERT_TRUE(WaitForCells(1, 4, "B700 8601", 30000)) << Screen();
  ASSERT_TRUE(WaitForLine(3)) << Screen();
  // The start-up exchange has cleared RAM $00-$4F; the JSR direct target goes in now.
  ASSERT_TRUE(sim->WriteMemory(0x40, {0x4C, 0x39})) << sim->LastError();  // INCA, RTS

  int line = 3;
  for (const ExpectedStep& step : kStepsFromStart) {
    SCOPED_TRACE(::testing::Message() << "F7 on line " << line);
    session->Send(keys::kF7);
    ASSERT_TRUE(WaitForLine(step.line)) << Screen();
    if (step.panel_row != 0) {
      EXPECT_TRUE(WaitForCells(59, step.panel_row, step.panel_text, 2000)) << Screen();
    }
    line = step.line;
  }
  // The registers the chip left in memory agree with the panel.
  const std::vector<uint8_t> ram = sim->ReadMemory(0x30, 1);
  ASSERT_EQ(ram.size(), 1u);
  EXPECT_EQ(ram[0], 0x55);

  // F9 runs into the final loop; Esc stops it there.
  session->Send(keys::kF9);
  ASSERT_TRUE(WaitForLine(30)) << Screen();
  EXPECT_TRUE(WaitForCells(59, 10, "A= $  80 10000000 128", 5000)) << Screen();
  session->Send(keys::kEsc);
  session->Pump(500);
  // Stopped: a cursor moved by hand stays where it is put (a run would step on from it).
  session->Send(keys::kUp);
  ASSERT_TRUE(WaitForLine(29)) << Screen();
  session->Pump(1000);
  EXPECT_EQ(Cells(61, 16, 8), LineStatus(29));

  // F4 shows A = $80 as -128.
  session->Send(keys::kF4);
  EXPECT_TRUE(WaitForCells(59, 9, "F4=TOGGLE SIGNED  ")) << Screen();
  EXPECT_TRUE(WaitForCells(59, 10, "A= $  80 10000000-128")) << Screen();

  // F10 switches the memory panel to RAM and back to the register block.
  session->Send(keys::kF10);
  EXPECT_TRUE(WaitForCells(3, 25, "RAM   $00 - $3F     ")) << Screen();
  EXPECT_TRUE(WaitForCells(2, 24, "$30   55")) << Screen();
  session->Send(keys::kF10);
  EXPECT_TRUE(WaitForCells(3, 25, "REGISTER $1000-$103F")) << Screen();
  EXPECT_TRUE(WaitForCells(2, 21, "$1000")) << Screen();
}

}  // namespace
}  // namespace morva::testing
