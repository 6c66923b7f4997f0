// Every bundled example assembles, reaches the simulated chip's EEPROM and steps with F7
// along the lines and register values a reader of its comments expects.
#include "board_fixture.h"

namespace morva::testing {
namespace {

struct ExampleStep {
  int line;                // the line F7 ends on
  int panel_row;           // a register line to check, 0 for none
  const char* panel_text;  // its start
};

struct Example {
  const char* file;
  int first_line;  // the line the first F7 starts from
  std::vector<ExampleStep> steps;
  uint16_t ram_address;  // a RAM byte to check after the steps
  uint8_t ram_value;
};

const Example kExamples[] = {
    {"COUNTER.ASS",
     10,
     {{11, 0, nullptr},       // CLR COUNT
      {12, 0, nullptr},       // INC COUNT
      {13, 10, "A= $  01"},   // LDAA COUNT
      {14, 0, nullptr},       // CMPA #LIMIT
      {11, 0, nullptr},       // BNE LOOP, taken
      {12, 0, nullptr},       // INC COUNT
      {13, 10, "A= $  02"}},  // LDAA COUNT
     0x00,
     0x02},
    {"TABLE.ASS",
     9,
     {{10, 11, "B= $  00"},  // LDAB #0
      {18, 0, nullptr},      // JSR SQUARE
      {19, 14, "X= $B715"},  // LDX #TABLE
      {20, 0, nullptr},      // ABX
      {21, 10, "A= $  00"},  // LDAA 0,X
      {11, 0, nullptr},      // RTS
      {12, 0, nullptr},      // STAA RESULT
      {13, 11, "B= $  01"},  // INCB
      {14, 0, nullptr},      // CMPB #8
      {10, 0, nullptr},      // BNE NEXT, taken
      {18, 0, nullptr},      // JSR SQUARE
      {19, 0, nullptr},      // LDX #TABLE
      {20, 14, "X= $B716"},  // ABX
      {21, 10, "A= $  01"},  // LDAA 0,X: the table's second entry
      {11, 0, nullptr},      // RTS
      {12, 0, nullptr}},     // STAA RESULT
     0x01,
     0x01},
    {"BITTEST.ASS",
     11,
     {{12, 0, nullptr},      // CLR TICKS
      {13, 14, "X= $1000"},  // LDX #REGBASE
      {14, 0, nullptr},      // BRCLR: OC4F is set, falls through
      {15, 10, "A= $  10"},  // LDAA #OC4F
      {16, 0, nullptr},      // STAA TFLG1 clears the flag
      {17, 0, nullptr},      // INC TICKS
      {13, 0, nullptr},      // BRA WAIT
      {14, 0, nullptr}},     // BRCLR: the timer has set OC4F again
     0x02,
     0x01},
};

// Names the case in test listings.
void PrintTo(const Example& example, std::ostream* out) {
  *out << example.file;
}

class ExamplesOnTheBoard : public BoardTest, public ::testing::WithParamInterface<Example> {};

TEST_P(ExamplesOnTheBoard, StepsAlongItsLines) {
  const Example& example = GetParam();
  Hc11SimOptions options;
  options.reset_on_break = true;
  Hc11SimRunner sim(options);
  ASSERT_TRUE(sim.Started()) << sim.LastError();
  StartMorva({example.file}, sim.LinkPath());
  ASSERT_TRUE(WaitForLink()) << Screen();
  ASSERT_TRUE(WaitForCells(1, 1 + example.first_line, "B700", 30000)) << Screen();
  EXPECT_EQ(Screen().find("Z:"), std::string::npos) << Screen();
  // The program must be in the EEPROM before it is stepped (the table is read there).
  ASSERT_TRUE(session->WaitFor(
      [&] { return sim.ReadMemory(0xB700, 1) != std::vector<uint8_t>{0xFF}; }, 60000))
      << Screen();
  GoToLine(example.first_line);
  for (const ExampleStep& step : example.steps) {
    SCOPED_TRACE(::testing::Message() << example.file << ": step to line " << step.line);
    session->Send(keys::kF7);
    ASSERT_TRUE(WaitForLine(step.line)) << Screen();
    if (step.panel_row != 0) {
      EXPECT_TRUE(WaitForCells(59, step.panel_row, step.panel_text, 5000)) << Screen();
    }
  }
  EXPECT_EQ(sim.ReadMemory(example.ram_address, 1), std::vector<uint8_t>{example.ram_value});
}

INSTANTIATE_TEST_SUITE_P(Examples, ExamplesOnTheBoard, ::testing::ValuesIn(kExamples),
                         [](const ::testing::TestParamInfo<Example>& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace morva::testing
