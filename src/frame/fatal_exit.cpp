#include "frame/fatal_exit.h"

#include <cstdlib>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/palette.h"
#include "frame/screen.h"
#include "platform/cp437.h"

namespace morva {

namespace {

[[noreturn]] void EndProgram(Frame& frame, const std::string& message, ExitStatus status) {
  // Taken out of the frame before the call, so that a failure inside the release that
  // ends here again does not release twice.
  std::function<void()> release = std::move(frame.release_serial_port);
  frame.release_serial_port = nullptr;
  if (release) release();

  VideoMemory& video = frame.video();
  frame.text_attribute = kGreyOnBlack;
  ClearScreen(video, kGreyOnBlack);
  const std::vector<uint8_t> shown = Utf8ToCp437(message);
  PutText(video, 1, 1, kGreyOnBlack,
          std::string_view(reinterpret_cast<const char*>(shown.data()), shown.size()));
  SetCursorShape(video, CursorShape::kNormal);
  frame.console.Terminate(message, status);
  // Terminate never comes back; should a console break that promise, end here anyway.
  std::abort();
}

}  // namespace

void FatalExit(Frame& frame, const std::string& message) {
  EndProgram(frame, message, ExitStatus::kFailure);
}

void FatalExit(Frame& frame, Message message) {
  EndProgram(frame, MessageText(message, frame.language), ExitStatus::kFailure);
}

void NormalExit(Frame& frame) {
  EndProgram(frame, MessageText(Message::kEditorExit, frame.language), ExitStatus::kNormal);
}

}  // namespace morva
