// A terminal emulator (libvterm) for the renderer's tests: bytes in, cells out as
// code page 437 characters and PC attributes, so a test sees what a user would.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/cp437.h"

namespace morva::testing {

class EmulatedTerminal {
 public:
  EmulatedTerminal(int rows = 25, int columns = 80) : vterm_(vterm_new(rows, columns)) {
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_reset(screen_, 1);
  }
  ~EmulatedTerminal() { vterm_free(vterm_); }
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  void Write(std::string_view bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

  char32_t CharacterAt(int column, int row) const {
    VTermScreenCell cell = Cell(column, row);
    return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  }
  // The cell as the PC would hold it: the character back in code page 437 and the
  // attribute rebuilt from the ANSI colours (or the CGA palette for truecolor).
  uint16_t PcCellAt(int column, int row) const {
    VTermScreenCell cell = Cell(column, row);
    uint8_t character = UnicodeToCp437(cell.chars[0] == 0 ? U' ' : cell.chars[0]);
    uint8_t fg = PcColour(cell.fg, 7);
    uint8_t bg = PcColour(cell.bg, 0);
    return static_cast<uint16_t>(character |
                                 ((fg | ((bg & 7) << 4) | (cell.attrs.blink ? 0x80 : 0)) << 8));
  }
  std::pair<int, int> Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
    return {pos.col + 1, pos.row + 1};
  }

 private:
  VTermScreenCell Cell(int column, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }
  static uint8_t PcColour(const VTermColor& colour, uint8_t fallback) {
    static constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    static constexpr uint32_t kCga[16] = {
        0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return fallback;
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
      uint8_t index = colour.indexed.idx;
      return static_cast<uint8_t>(kAnsiToPc[index & 7] | (index & 8));
    }
    uint32_t rgb =
        (uint32_t{colour.rgb.red} << 16) | (uint32_t{colour.rgb.green} << 8) | colour.rgb.blue;
    for (uint8_t i = 0; i < 16; ++i) {
      if (kCga[i] == rgb) return i;
    }
    return 0xFF;
  }

  VTerm* vterm_;
  VTermScreen* screen_;
};

}  // namespace morva::testing
