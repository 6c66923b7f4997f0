#include "debugger/panel_topics.h"

namespace morva {

namespace {

constexpr int kRegisterPanelLeft = 58;
constexpr int kRegisterPanelRight = 80;
constexpr int kRegisterPanelTop = 2;
constexpr int kRegisterPanelBottom = 16;
constexpr int kAddressLeft = 76;  // PC and SP with their captions
constexpr int kAddressRight = 79;
constexpr int kCycleRow = 13;
constexpr int kMemoryPanelLeft = 1;
constexpr int kMemoryPanelRight = 56;
constexpr int kMemoryPanelTop = 20;
constexpr int kMemoryPanelBottom = 25;

}  // namespace

std::string_view PanelHelpTopic(int column, int row) {
  if (column >= kMemoryPanelLeft && column <= kMemoryPanelRight && row >= kMemoryPanelTop &&
      row <= kMemoryPanelBottom) {
    return "MEMORY";
  }
  if (column < kRegisterPanelLeft || column > kRegisterPanelRight || row < kRegisterPanelTop ||
      row >= kRegisterPanelBottom) {
    return "";
  }
  if (column >= kAddressLeft && column <= kAddressRight) {
    if (row == 2 || row == 3) return "PC";
    if (row == 7 || row == 8) return "SP";
  }
  if (row == kCycleRow) return "CYCLES";
  return "REGISTER";
}

}  // namespace morva
