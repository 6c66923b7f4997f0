// A fresh frame on a fake console and a fake clock, for the frame's tests.
#pragma once

#include "frame/frame.h"
#include "platform/fake_console.h"

namespace morva {

struct FrameFixture {
  FakeClock clock;
  FakeConsole console{clock};
  Frame frame{console, clock};
};

}  // namespace morva
