// Waiting in the file dialogs: keys are awaited tick by tick (the dialogs that show the
// clock redraw it between ticks), always in the console's wait, never spinning.
#pragma once

#include <functional>

#include "frame/frame.h"

namespace morva {

// Waits for a key; while none is waiting, calls `idle` (when given) once per clock
// tick. Returns the key read, without the editor's Ctrl addition.
inline KeyEvent WaitForFileDialogKey(Frame& frame, const std::function<void()>& idle = {}) {
  for (;;) {
    if (idle) idle();
    if (frame.console.KeyWaiting()) return frame.console.ReadKey();
    const uint32_t tick = frame.clock.Ticks();
    frame.console.WaitUntil(Clock::TickStartMilliseconds(tick + 1));
  }
}

}  // namespace morva
