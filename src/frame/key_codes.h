// KeyCodes the program acts on: character codes, 256 + PC scan code for extended
// keys, and 512 added by the editor loop when Ctrl alone is held.
#pragma once

#include <cstdint>

#include "platform/console.h"

namespace morva::key {

constexpr uint16_t kBackspace = 8;
constexpr uint16_t kTab = 9;
constexpr uint16_t kEnter = 13;
constexpr uint16_t kBreak = 19;  // pushed back by the break handler
constexpr uint16_t kEsc = 27;
// The mouse: a left click and the wheel, with the cell in the editor's mouse position.
constexpr uint16_t kMouseClick = kMouseClickCode;
constexpr uint16_t kMouseWheelUp = kMouseWheelUpCode;
constexpr uint16_t kMouseWheelDown = kMouseWheelDownCode;
constexpr uint16_t kAltE = 274;  // edit bytes in the memory panel
constexpr uint16_t kAltR = 275;  // set a register
constexpr uint16_t kAltD = 288;
constexpr uint16_t kAltF = 289;
constexpr uint16_t kAltG = 290;
constexpr uint16_t kAltX = 301;
constexpr uint16_t kAltM = 306;
constexpr uint16_t kF1 = 315;
constexpr uint16_t kF2 = 316;
constexpr uint16_t kF3 = 317;
constexpr uint16_t kF4 = 318;
constexpr uint16_t kF5 = 319;
constexpr uint16_t kF6 = 320;
constexpr uint16_t kF7 = 321;
constexpr uint16_t kF8 = 322;
constexpr uint16_t kF9 = 323;
constexpr uint16_t kF10 = 324;
constexpr uint16_t kHome = 327;
constexpr uint16_t kUp = 328;
constexpr uint16_t kPgUp = 329;
constexpr uint16_t kLeft = 331;
constexpr uint16_t kRight = 333;
constexpr uint16_t kEnd = 335;
constexpr uint16_t kDown = 336;
constexpr uint16_t kPgDn = 337;
constexpr uint16_t kIns = 338;
constexpr uint16_t kDel = 339;
constexpr uint16_t kShiftF3 = 342;
constexpr uint16_t kShiftF7 = 346;
constexpr uint16_t kShiftF9 = 348;
constexpr uint16_t kShiftF10 = 349;
constexpr uint16_t kAltF3 = 362;
constexpr uint16_t kAlt0 = 385;
constexpr uint16_t kF11 = 389;
constexpr uint16_t kF12 = 390;
constexpr uint16_t kCtrlRight = 372;  // 884 with the Ctrl addition
constexpr uint16_t kCtrlPgDn = 374;   // 886 with the Ctrl addition
constexpr uint16_t kCtrlPgUp = 388;   // 900 with the Ctrl addition
constexpr uint16_t kCtrlAddition = 512;

constexpr uint16_t kCtrlB = 514;
constexpr uint16_t kCtrlE = 517;
constexpr uint16_t kCtrlH = 520;
constexpr uint16_t kCtrlI = 521;
constexpr uint16_t kCtrlL = 524;
constexpr uint16_t kCtrlQ = 529;
constexpr uint16_t kCtrlR = 530;  // redo
constexpr uint16_t kCtrlV = 534;
constexpr uint16_t kCtrlX = 536;
constexpr uint16_t kCtrlY = 537;
constexpr uint16_t kCtrlZ = 538;  // undo
constexpr uint16_t kCtrlF9 = 835;
constexpr uint16_t kCtrlRightEditor = 884;
constexpr uint16_t kCtrlPgDnEditor = 886;
constexpr uint16_t kCtrlPgUpEditor = 900;
// A bracketed paste from the terminal; the console holds its text.
constexpr uint16_t kPaste = kPasteKeyCode;

// The KeyCode as the editor loop sees it: 512 added when Ctrl is held and neither
// Shift nor Alt is (shift state bits 0 and 1 Shift, 2 Ctrl, 3 Alt).
constexpr uint16_t WithCtrlAddition(uint16_t code, uint8_t shift) {
  return (shift & 0x0F) == 0x04 ? static_cast<uint16_t>(code + kCtrlAddition) : code;
}

}  // namespace morva::key
