#include "debugger/memory_panel.h"

#include <algorithm>
#include <array>

#include "frame/palette.h"
#include "frame/screen.h"

namespace morva {

namespace {

constexpr int kMemoryCaptionColumn = 3;
constexpr int kMemoryCaptionRow = 25;

constexpr int kPanelLeft = 2;
constexpr int kPanelTop = 21;
constexpr int kPanelColumns = 54;
constexpr int kPanelRows = 4;
constexpr int kBytesPerRow = 16;
constexpr int kFirstByteColumn = 6;  // within the row: after the 5-character label and a blank

// The two upper-case hexadecimal digits of every byte value.
constexpr std::array<std::array<char, 2>, 256> BuildHexPairs() {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<std::array<char, 2>, 256> pairs{};
  for (int value = 0; value < 256; ++value) {
    pairs[value] = {kDigits[value >> 4], kDigits[value & 0x0F]};
  }
  return pairs;
}

constexpr std::array<std::array<char, 2>, 256> kHexPairs = BuildHexPairs();

}  // namespace

void ShowMemoryCaption(Frame& frame, const DebuggerState& state) {
  PutText(
      frame.video(), kMemoryCaptionColumn, kMemoryCaptionRow, kBlackOnGrey,
      state.memory_panel_mode == kMemoryPanelRam ? "RAM   $00 - $3F     " : "REGISTER $1000-$103F");
  frame.text_attribute = kWhiteOnBlue;
}

void ShowMemory(Frame& frame, const DebuggerState& state) {
  // The panel is built in the screen save area and copied in one go, so it never
  // shows half-updated rows.
  uint8_t* cells = frame.work_area.ScreenSaveArea();
  auto put = [cells](int row, int column, char character) {
    uint8_t* cell = cells + (row * kPanelColumns + column) * 2;
    cell[0] = static_cast<uint8_t>(character);
  };
  for (int i = 0; i < kPanelColumns * kPanelRows; ++i) {
    cells[i * 2] = ' ';
    cells[i * 2 + 1] = kYellowOnBlue;
  }
  const bool registers = state.memory_panel_mode != kMemoryPanelRam;
  for (int row = 0; row < kPanelRows; ++row) {
    const char row_digit = static_cast<char>('0' + row);
    const char label_registers[] = {'$', '1', '0', row_digit, '0'};
    const char label_ram[] = {'$', row_digit, '0', ' ', ' '};
    const char* label = registers ? label_registers : label_ram;
    for (int column = 0; column < 5; ++column) put(row, column, label[column]);
    for (int k = 0; k < kBytesPerRow; ++k) {
      const auto& pair = kHexPairs[state.memory[row * kBytesPerRow + k]];
      put(row, kFirstByteColumn + 3 * k, pair[0]);
      put(row, kFirstByteColumn + 3 * k + 1, pair[1]);
    }
  }
  RestoreRectangle(frame.video(), kPanelLeft, kPanelTop, kPanelLeft + kPanelColumns - 1,
                   kPanelTop + kPanelRows - 1, cells);
}

void ToggleMemoryPanel(Frame& frame, DebuggerState& state) {
  state.memory_panel_mode =
      state.memory_panel_mode == kMemoryPanelRam ? kMemoryPanelRegisters : kMemoryPanelRam;
  ShowMemoryCaption(frame, state);
}

bool AcceptMemoryReply(Frame& frame, DebuggerState& state, std::span<const uint8_t> bytes) {
  if (bytes.size() < kMemoryPanelBytes) return false;
  std::copy_n(bytes.begin(), kMemoryPanelBytes, state.memory.begin());
  ShowMemory(frame, state);
  return true;
}

}  // namespace morva
