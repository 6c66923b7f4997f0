// The editor's Ctrl addition on top of the KeyCodes as dialogs read them.
#include "frame/key_codes.h"

#include <gtest/gtest.h>

#include "platform/console.h"

namespace morva {
namespace {

TEST(KeyCodes, CtrlAloneAddsFiveHundredTwelve) {
  struct Case {
    uint16_t code;
    uint8_t shift;
    uint16_t editor_code;
  };
  const Case cases[] = {
      {22, kShiftCtrl, key::kCtrlV},      // Ctrl-V
      {22, kShiftCtrl | kShiftLeft, 22},  // Ctrl-Shift-V adds nothing
      {22, kShiftCtrl | kShiftRight, 22},
      {22, kShiftCtrl | kShiftAlt, 22},
      {22, 0, 22},
      {key::kF9, kShiftCtrl, key::kCtrlF9},  // 835
      {key::kCtrlRight, kShiftCtrl, key::kCtrlRightEditor},
      {key::kCtrlPgUp, kShiftCtrl, key::kCtrlPgUpEditor},
      {key::kCtrlPgDn, kShiftCtrl, key::kCtrlPgDnEditor},
      {key::kRight, kShiftLeft, key::kRight},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(key::WithCtrlAddition(c.code, c.shift), c.editor_code) << c.code << "/" << +c.shift;
  }
}

}  // namespace
}  // namespace morva
