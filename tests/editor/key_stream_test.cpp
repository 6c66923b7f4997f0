// A long stream of random keys from the binding table over a small text: the buffer's
// layout survives every command (the two bytes before the text, the end byte after
// it, nothing written beyond the block).
#include <random>

#include "editor_fixture.h"

namespace morva::testing {
namespace {

using KeyStreamTest = EditorTest;

// Drives the editor's dispatcher with two runs of 20,000 pseudo-random keys, first in the plain
// editor layout and then in the narrower assembler layout. Each round dispatches a key, recounts
// the lines, redraws the view and recomputes the cursor from line and column, and only then checks
// the state, so the next key starts from a settled position. Both runs share one generator, so the
// second continues the first one's number sequence.
TEST_F(KeyStreamTest, RandomKeysKeepTheBufferLayout) {
  constexpr uint16_t kKeys[] = {key::kBackspace,
                                key::kTab,
                                key::kEnter,
                                key::kBreak,
                                key::kAltM,
                                key::kHome,
                                key::kUp,
                                key::kPgUp,
                                key::kLeft,
                                key::kRight,
                                key::kEnd,
                                key::kDown,
                                key::kPgDn,
                                key::kIns,
                                key::kDel,
                                key::kShiftF10,
                                key::kCtrlB,
                                key::kCtrlE,
                                key::kCtrlH,
                                key::kCtrlV,
                                key::kCtrlX,
                                key::kCtrlY,
                                key::kCtrlPgDnEditor,
                                key::kCtrlPgUpEditor,
                                key::kCtrlRightEditor,
                                'a',
                                ' ',
                                '\x7e'};
  // Three of the five entries are zero, so about 60 percent of the keys arrive without a shift.
  constexpr uint8_t kShifts[] = {0, 0, 0, kShiftLeft, kShiftRight};
  // The fixed seed, with plain remainders instead of a library distribution, gives the same keys
  // on every run and platform.
  std::mt19937 random(12345);
  for (int mode = 0; mode < 2; ++mode) {
    frame.layout = mode == 0 ? Layout::kEditor : Layout::kAssembler;
    state.window_width = mode == 0 ? 80 : 45;
    state.window_height = mode == 0 ? 23 : 18;
    state.window_left = mode == 0 ? 1 : 13;
    SetText("\tLDAA\t#1\r\nLOOP\tBRA\tLOOP\r\n\r\nshort\r\n\n");
    state.line = state.screen_row = state.column = 1;
    for (int i = 0; i < 20000; ++i) {
      uint16_t code = kKeys[random() % std::size(kKeys)];
      uint8_t shift = kShifts[random() % std::size(kShifts)];
      Continuation next = Dispatch(frame, state, assembler, hooks, code, shift);
      (void)next;
      // One pass of the loop.
      state.line_count = CountLines(frame, state);
      RefreshView(frame, state);
      // This comes after the redraw because RefreshView can lower state.column to the window's
      // limit. Pad::kNo keeps the lookup from inserting blanks into the text.
      state.cursor = PositionAtColumn(frame, state, state.column, state.line, Pad::kNo);
      const SourceBuffer& buffer = CurrentBuffer(frame, state);
      ASSERT_EQ(buffer.block[0], 0) << i;
      ASSERT_EQ(buffer.block[1], '\n') << i;
      // The bound is strict because text_end is itself the index of the end byte. A failed ASSERT
      // leaves the test, so the next check cannot read past the block.
      ASSERT_LT(state.text_end, buffer.block.size()) << i;
      ASSERT_TRUE(buffer.block[state.text_end] == 0 || buffer.block[state.text_end] == 0x1A) << i;
      ASSERT_GE(state.line, 1) << i;
      ASSERT_LE(state.line, state.line_count) << i;
      ASSERT_LE(frame.work_area.clipboard_end, kWorkAreaSize) << i;
    }
  }
}

}  // namespace
}  // namespace morva::testing
