// The 80 x 25 text screen as PC video memory: one 16-bit cell per position, the
// code page 437 character in the low byte and the PC attribute in the high byte.
// Every drawing primitive of the frame reads and writes these cells; a console
// presents them to the terminal whenever the program waits.
#pragma once

#include <array>
#include <cstdint>

namespace morva {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

enum class CursorShape : uint8_t { kNone, kNormal };

// Builds a cell value from a character and an attribute.
constexpr uint16_t MakeCell(uint8_t character, uint8_t attribute) {
  return static_cast<uint16_t>(character | (attribute << 8));
}
constexpr uint8_t CellCharacter(uint16_t cell) { return static_cast<uint8_t>(cell & 0xFF); }
constexpr uint8_t CellAttribute(uint16_t cell) { return static_cast<uint8_t>(cell >> 8); }

struct VideoMemory {
  std::array<uint16_t, kScreenColumns * kScreenRows> cells{};
  // Text cursor position (column, row), both counted from 1.
  int cursor_column{1};
  int cursor_row{1};
  CursorShape cursor_shape{CursorShape::kNormal};

  // The cell at (column, row), both counted from 1; both must be on the screen.
  uint16_t& At(int column, int row) { return cells[(row - 1) * kScreenColumns + (column - 1)]; }
  uint16_t At(int column, int row) const {
    return cells[(row - 1) * kScreenColumns + (column - 1)];
  }
  static bool OnScreen(int column, int row) {
    return column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows;
  }
};

}  // namespace morva
