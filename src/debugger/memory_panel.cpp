/*
 * Turns the memory bytes kept in the debugger state into the panel's caption and its four
 * hexadecimal rows. ToggleMemoryPanel and ShowMemoryPanelAt change only the mode and address and
 * redraw the caption. The rows wait for AcceptMemoryReply, which copies the new bytes into the
 * state and then calls ShowMemory. Since ShowMemory takes its labels from the current mode, the
 * bytes must belong to that mode when it runs.
 */
#include "debugger/memory_panel.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "debugger/address_entry.h"
#include "frame/palette.h"
#include "frame/screen.h"

namespace morva {

namespace {

constexpr int kMemoryCaptionColumn = 3;
constexpr int kMemoryCaptionRow = 25;
constexpr size_t kMemoryCaptionWidth = 20;

constexpr int kPanelLeft = 2;
constexpr int kPanelTop = 21;
// 6 cells for the label and blank plus 16 bytes of 3 cells make 54; the last cell stays blank.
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

namespace {

// The caption's 20 cells for the panel's mode.
std::string MemoryCaption(const DebuggerState& state, Language language) {
  switch (state.memory_panel.mode) {
    case MemoryPanelMode::kRam:
      return "RAM   $00 - $3F     ";
    case MemoryPanelMode::kAddress: {
      const unsigned first = state.memory_panel.address;
      char text[32];
      // Every language's format must take two unsigned values, the first and last address: 0x2000
      // gives 0x2000 and 0x203F.
      std::snprintf(text, sizeof text, MessageText(Message::kMemoryCaptionAt, language), first,
                    first + static_cast<unsigned>(kMemoryPanelBytes) - 1);
      std::string caption = text;
      // Pads or cuts to the caption's full width, so nothing of a longer caption drawn before
      // remains.
      caption.resize(kMemoryCaptionWidth, ' ');
      return caption;
    }
    case MemoryPanelMode::kRegisters:
      break;
  }
  return "REGISTER $1000-$103F";
}

}  // namespace

void ShowMemoryCaption(Frame& frame, const DebuggerState& state) {
  PutText(frame.video(), kMemoryCaptionColumn, kMemoryCaptionRow, kBlackOnGrey,
          MemoryCaption(state, frame.language));
  // The frame's attribute stays white on blue afterwards; the earlier one is not put back.
  frame.text_attribute = kWhiteOnBlue;
}

void ShowMemory(Frame& frame, const DebuggerState& state) {
  // The panel is built in the screen save area and copied in one go, so it never
  // shows half-updated rows.
  uint8_t* cells = frame.work_area.ScreenSaveArea();
  // Writes the character byte only: the attribute beside it comes from the fill below, which must
  // run first.
  auto put = [cells](int row, int column, char character) {
    uint8_t* cell = cells + (row * kPanelColumns + column) * 2;
    cell[0] = static_cast<uint8_t>(character);
  };
  for (int i = 0; i < kPanelColumns * kPanelRows; ++i) {
    cells[i * 2] = ' ';
    cells[i * 2 + 1] = kYellowOnBlue;
  }
  // Rows of page-zero RAM are labelled with two digits, all others with four.
  const bool ram = state.memory_panel.mode == MemoryPanelMode::kRam;
  const uint16_t first = MemoryPanelFirstAddress(state.memory_panel);
  for (int row = 0; row < kPanelRows; ++row) {
    const auto row_address = static_cast<uint16_t>(first + row * kBytesPerRow);
    const auto& high = kHexPairs[row_address >> 8];
    const auto& low = kHexPairs[row_address & 0xFF];
    const char label_wide[] = {'$', high[0], high[1], low[0], low[1]};
    // Two blanks pad the short label to the five characters the loop below reads.
    const char label_ram[] = {'$', low[0], low[1], ' ', ' '};
    const char* label = ram ? label_ram : label_wide;
    for (int column = 0; column < 5; ++column) put(row, column, label[column]);
    for (int k = 0; k < kBytesPerRow; ++k) {
      // Row 2, byte 5 is memory[37], drawn at panel columns 21 and 22.
      const auto& pair = kHexPairs[state.memory[row * kBytesPerRow + k]];
      put(row, kFirstByteColumn + 3 * k, pair[0]);
      put(row, kFirstByteColumn + 3 * k + 1, pair[1]);
    }
  }
  RestoreRectangle(frame.video(), kPanelLeft, kPanelTop, kPanelLeft + kPanelColumns - 1,
                   kPanelTop + kPanelRows - 1, cells);
}

void ToggleMemoryPanel(Frame& frame, DebuggerState& state) {
  MemoryPanel& panel = state.memory_panel;
  if (panel.mode == MemoryPanelMode::kAddress) {
    panel.mode = panel.area;
  } else {
    panel.mode =
        panel.mode == MemoryPanelMode::kRam ? MemoryPanelMode::kRegisters : MemoryPanelMode::kRam;
    // Remembers the last of the two areas; the address mode leaves this alone, so the next F10
    // finds its way back.
    panel.area = panel.mode;
  }
  ShowMemoryCaption(frame, state);
}

void ShowMemoryPanelAt(Frame& frame, DebuggerState& state, uint16_t address) {
  state.memory_panel.mode = MemoryPanelMode::kAddress;
  state.memory_panel.address = MemoryPanelStart(address);
  ShowMemoryCaption(frame, state);
}

bool AcceptMemoryReply(Frame& frame, DebuggerState& state, std::span<const uint8_t> bytes) {
  if (bytes.size() < kMemoryPanelBytes) return false;
  // copy_n checks no bounds, hence the size test before it.
  std::copy_n(bytes.begin(), kMemoryPanelBytes, state.memory.begin());
  ShowMemory(frame, state);
  return true;
}

}  // namespace morva
