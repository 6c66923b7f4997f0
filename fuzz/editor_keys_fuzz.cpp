// Feeds an arbitrary stream of keys to the editor loop on the fake console: typing,
// movement, blocks, the clipboard, line editing and re-assembly must never crash, hang
// or write outside the text buffer, the clipboard or the screen.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "assembler/assembler.h"
#include "editor/editor.h"
#include "editor_harness.h"
#include "frame/buffers.h"
#include "frame/key_codes.h"
#include "platform/fake_console.h"

namespace {

using namespace morva;
using fuzzing::NoTargetHooks;
using fuzzing::ReusedBuffers;

// Keys the editor acts on, reached from the bytes at and above 0x80.
constexpr uint16_t kExtendedKeys[] = {
    key::kAltM,     key::kF4,       key::kF7,   key::kF9,   key::kF10,      key::kF11,
    key::kHome,     key::kUp,       key::kPgUp, key::kLeft, key::kRight,    key::kEnd,
    key::kDown,     key::kPgDn,     key::kIns,  key::kDel,  key::kShiftF10, key::kCtrlRight,
    key::kCtrlPgDn, key::kCtrlPgUp, key::kF8,   key::kF2,   key::kAltF3,    key::kF3,
    key::kCtrlZ,    key::kCtrlR,    key::kPaste};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ReusedBuffers buffers;
  FakeClock clock;
  FakeConsole console(clock);
  console.SetIdleWaitLimit(64);
  Frame frame(console, clock);
  buffers.LendTo(frame);
  frame.current_file_name = "FUZZ.ASS";
  EditorState state;
  AssemblerState assembler;
  assembler.include_directory = "/nonexistent/";
  NoTargetHooks hooks;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const uint8_t byte = data[i];
    const uint8_t shift = data[i + 1] & 0x0F;
    uint16_t code = byte;
    if (byte >= 0x80) code = kExtendedKeys[byte % std::size(kExtendedKeys)];
    if (code == 0) continue;
    if (code == key::kPaste) {
      // A bracketed paste of the input's next bytes, as the terminal would deliver it.
      const size_t length = std::min<size_t>(size - i - 2, data[i + 1] * 4u);
      console.AddPaste(std::string(reinterpret_cast<const char*>(data + i + 2), length));
      continue;
    }
    // Pauses now and then let the idle re-assembly run between keys.
    console.AddKey(code, shift, clock.NowMilliseconds() + (data[i + 1] >> 4) * 120 * (i / 2));
  }
  try {
    EditorLoop(frame, state, assembler, hooks);
  } catch (const FatalExitCalled&) {
  } catch (const std::runtime_error&) {
  }
  buffers.TakeBackFrom(frame);
  return 0;
}
