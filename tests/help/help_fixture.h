// A frame on the fake console with a text in the MainBuffer, for the help and find tests.
#pragma once

#include <algorithm>
#include <string>

#include "editor/editor_state.h"
#include "frame/frame.h"
#include "frame/screen.h"
#include "platform/fake_console.h"

namespace morva::testing {

struct TextFixture {
  FakeClock clock;
  FakeConsole console{clock};
  Frame frame{console, clock};
  EditorState state;

  TextFixture() {
    frame.main_buffer.block.assign(kSourceBufferSize, 0);
    frame.main_buffer.block[1] = '\n';
    frame.side_buffer.block.assign(kSourceBufferSize, 0);
    frame.side_buffer.block[1] = '\n';
    console.SetIdleWaitLimit(50);
  }

  // Puts `text` into the MainBuffer as the current document, the cursor at `cursor`.
  void SetText(const std::string& text, size_t cursor = 0) {
    std::fill(frame.main_buffer.block.begin() + 2, frame.main_buffer.block.end(), 0);
    std::copy(text.begin(), text.end(), frame.main_buffer.block.begin() + 2);
    state.text_start = kSourceTextStart;
    state.text_end = kSourceTextStart + text.size();
    state.cursor = kSourceTextStart + cursor;
    state.block_start = state.block_end = kSourceTextStart;
  }
  std::string Text() const {
    const auto& block = frame.main_buffer.block;
    return std::string(block.begin() + static_cast<long>(state.text_start),
                       block.begin() + static_cast<long>(state.text_end));
  }
  size_t CursorOffset() const { return state.cursor - state.text_start; }
  void MarkBlock(size_t from, size_t to) {
    state.block_start = kSourceTextStart + from;
    state.block_end = kSourceTextStart + to;
  }
  // The characters of `count` cells from (column, row).
  std::string Row(int column, int row, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text.push_back(static_cast<char>(CellCharacter(frame.video().At(column + i, row))));
    return text;
  }
  uint8_t Attribute(int column, int row) { return CellAttribute(frame.video().At(column, row)); }
  // Fills the screen with a pattern, so that a restore can be checked.
  void FillScreen() {
    for (size_t i = 0; i < frame.video().cells.size(); ++i) {
      frame.video().cells[i] = MakeCell(static_cast<uint8_t>('a' + i % 26), 0x1F);
    }
  }
};

}  // namespace morva::testing
