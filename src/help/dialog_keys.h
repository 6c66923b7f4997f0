// Key input shared by the help and find windows: a modal wait for one key that idles in
// the console's wait instead of spinning.
#pragma once

#include "frame/frame.h"

namespace morva {

// How long one idle wait of a dialog lasts before it looks again; the console wakes
// earlier when a key arrives.
constexpr int64_t kDialogIdleMilliseconds = 1000;

// Waits until a key is waiting and reads it (without the editor's Ctrl addition).
inline KeyEvent WaitForDialogKey(Frame& frame) {
  while (!frame.console.KeyWaiting()) {
    frame.console.WaitUntil(frame.clock.NowMilliseconds() + kDialogIdleMilliseconds);
  }
  return frame.console.ReadKey();
}

}  // namespace morva
