#include "debugger/panel_topics.h"

namespace morva {

namespace {

constexpr int kAddressLeft = 76;  // PC and SP with their captions
constexpr int kAddressRight = 79;
constexpr int kCaptionLeft = 59;
constexpr int kLegendRight = 73;       // "S X H I N Z V C"
constexpr int kSignCaptionRight = 76;  // "F4=TOGGLE UNSIGNED"
constexpr int kCycleCaptionRight = 64;
constexpr int kMemoryPanelLeft = 1;
constexpr int kMemoryPanelRight = 56;
constexpr int kMemoryHeadRow = 20;     // the column heads 00 … 0F
constexpr int kMemoryCaptionRow = 25;  // the range and its keys

// Whether `column` lies in [left, right].
constexpr bool Within(int column, int left, int right) {
  return column >= left && column <= right;
}

}  // namespace

std::string_view PanelHelpTopic(int column, int row) {
  if ((row == kMemoryHeadRow || row == kMemoryCaptionRow) &&
      Within(column, kMemoryPanelLeft, kMemoryPanelRight)) {
    return "MEMORY";
  }
  if (Within(column, kAddressLeft, kAddressRight)) {
    if (row == 2 || row == 3) return "PC";
    if (row == 7 || row == 8) return "SP";
  }
  if (row == 13 && Within(column, kCaptionLeft, kCycleCaptionRight)) return "CYCLES";
  if (row == 3 && Within(column, kCaptionLeft, kLegendRight)) return "REGISTER";
  if (row == 9 && Within(column, kCaptionLeft, kSignCaptionRight)) return "REGISTER";
  return "";
}

}  // namespace morva
