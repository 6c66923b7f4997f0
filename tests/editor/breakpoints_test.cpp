// Breakpoints on source lines: F12 sets and clears them on code lines only; they
// follow their instruction through edits above and on their line and through
// re-assembly; deleting the line deletes them; the listing draws their address in
// white on red.
#include "editor_fixture.h"

namespace morva::testing {
namespace {

constexpr char kSource[] =
    "* BP.ASS\r\n"            // 1
    "        ORG  $B700\r\n"  // 2
    "START   LDAA #$42\r\n"   // 3
    "        INCA\r\n"        // 4
    "        STAA $10\r\n"    // 5
    "DONE    BRA  DONE\r\n";  // 6

class BreakpointsTest : public EditorTest {
 protected:
  void SetUp() override {
    frame.layout = Layout::kAssembler;
    state.listing_width = 11;
    state.window_left = 13;
    state.window_width = 45;
    state.window_height = 17;
    SetText(kSource);
    Assemble(frame, state, assembler);
  }
  // Puts the cursor on (line, column) as the editor loop's pass does.
  void MoveTo(int line, int column) {
    state.line = static_cast<uint16_t>(line);
    state.column = static_cast<uint16_t>(column);
    state.cursor = PositionAtColumn(frame, state, static_cast<unsigned>(column),
                                    static_cast<unsigned>(line), Pad::kNo);
  }
  void Key(uint16_t code) {
    Dispatch(frame, state, assembler, hooks, code, 0);
    state.line_count = CountLines(frame, state);
  }
  void Type(std::string_view text) {
    for (char c : text) Key(static_cast<uint8_t>(c));
  }
  // The listing line of a source line, as the listing window shows it.
  std::string ListingLine(int line) {
    const char* listing = reinterpret_cast<const char*>(frame.work_area.ListingArea());
    std::string text(listing, kListingAreaSize);
    size_t start = 0;
    for (int n = 1; n < line; ++n) start = text.find('\n', start) + 1;
    return text.substr(start, text.find('\n', start) - start);
  }
};

TEST_F(BreakpointsTest, F12TogglesOnCodeLinesAndBeepsElsewhere) {
  MoveTo(4, 1);
  Key(key::kF12);
  EXPECT_EQ(BreakpointLines(frame, state), std::vector<int>{4});
  Key(key::kF12);
  EXPECT_TRUE(BreakpointLines(frame, state).empty());
  const size_t beeps = console.tones.size();
  for (int line : {1, 2}) {  // a comment and an ORG: no code
    MoveTo(line, 1);
    Key(key::kF12);
  }
  EXPECT_TRUE(BreakpointLines(frame, state).empty());
  EXPECT_EQ(console.tones.size(), beeps + 2);
}

TEST_F(BreakpointsTest, FollowsItsInstructionThroughEditsAboveAndReassembly) {
  MoveTo(5, 1);
  Key(key::kF12);
  ASSERT_EQ(ListingLine(5).substr(5), "9710");  // STAA $10
  // A new instruction above it: the line moves down and its address on.
  MoveTo(4, 1);
  Type("        NOP\r");
  EXPECT_EQ(BreakpointLines(frame, state), std::vector<int>{6});
  // A line broken at its start and a word typed into it keep it on its instruction.
  MoveTo(6, 1);
  Key('\r');
  MoveTo(7, 9);
  Type("   ");
  Assemble(frame, state, assembler);
  ASSERT_EQ(BreakpointLines(frame, state), std::vector<int>{7});
  EXPECT_EQ(ListingLine(7), "B704 9710");
  // Enter at the line's end opens a line below it; the breakpoint stays.
  MoveTo(7, 30);
  Key(key::kEnd);
  Key('\r');
  EXPECT_EQ(BreakpointLines(frame, state), std::vector<int>{7});
}

TEST_F(BreakpointsTest, DeletingTheLineDeletesIt) {
  MoveTo(4, 1);
  Key(key::kF12);
  MoveTo(5, 1);
  Key(key::kF12);
  MoveTo(4, 1);
  Key(key::kCtrlY);
  EXPECT_EQ(BreakpointLines(frame, state), std::vector<int>{4});  // STAA moved up
  Assemble(frame, state, assembler);
  EXPECT_EQ(ListingLine(4).substr(5), "9710");
}

TEST_F(BreakpointsTest, TheListingDrawsTheAddressInWhiteOnRed) {
  MoveTo(3, 1);
  Key(key::kF12);
  RedrawListingWindow(frame, state, 1);
  const int row = state.window_top + 2;
  for (int column = 1; column <= 4; ++column) {
    EXPECT_EQ(AttributeAt(column, row), kBreakpointAttribute) << column;
  }
  EXPECT_NE(AttributeAt(1, row + 1), kBreakpointAttribute);
  EXPECT_EQ(RowText(1, row, 4), "B700");
}

}  // namespace
}  // namespace morva::testing
