// Feeds an arbitrary byte stream, as a terminal would send it, through the real key
// decoder into the editor loop on the fake console: the bytes arrive in reads of
// varying length, an unfinished sequence is sometimes taken as it stands (the Esc
// wait running out), and pauses between reads let the idle re-assembly run. The
// source is loaded from a file by the real loader. Nothing may crash, hang or write
// outside a buffer, whatever the terminal sends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "assembler/assembler.h"
#include "editor/editor.h"
#include "editor_harness.h"
#include "files/load_save.h"
#include "platform/fake_console.h"
#include "platform/key_decoder.h"
#include "run_directory.h"

namespace {

using namespace morva;

constexpr char kSource[] =
    "        ORG   $B600\r\n"
    "START   LDAA  #$05\r\n"
    "LOOP    DECA\r\n"
    "        BNE   LOOP\r\n"
    "        $INC\r\n"
    "        BRA   START\r\n";
constexpr char kIncluded[] = "        NOP\r\n        INCB\r\n";

// The document and its include, in a directory of the run's own in memory (tmpfs).
const std::string& Directory() {
  static const fuzzing::RunDirectory directory("terminal");
  static const bool written = [] {
    for (auto [name, text] : {std::pair{"FUZZ.ASS", kSource}, std::pair{"INC", kIncluded}}) {
      std::FILE* file = std::fopen((directory.Path() + name).c_str(), "wb");
      if (file == nullptr) __builtin_trap();
      std::fputs(text, file);
      std::fclose(file);
    }
    return true;
  }();
  static_cast<void>(written);
  return directory.Path();
}

// Loads with the real loader; saves nothing (a name typed into a save box could be any
// path).
class LoadingHooks : public fuzzing::NoTargetHooks {
 public:
  LoadingHooks(Frame& frame, EditorState& state) : frame_(frame), state_(state) {}
  LoadResult LoadFile(const std::string& name) override {
    return morva::LoadFile(frame_, state_, name);
  }

 private:
  Frame& frame_;
  EditorState& state_;
};

// The read lengths and pauses, drawn from the input's first byte.
class Rhythm {
 public:
  explicit Rhythm(uint8_t seed) : state_(seed * 2654435761u + 1) {}
  uint32_t Next() {
    state_ = state_ * 1103515245u + 12345u;
    return state_ >> 8;
  }

 private:
  uint32_t state_;
};

// Hands the decoded keys to the console as the terminal console does: Ctrl-C is the
// break (KeyCode 19), a paste comes with its text; mouse reports need a cell the fake
// console does not carry and are left out.
void TakeKeys(KeyDecoder& decoder, FakeConsole& console, int64_t at_ms) {
  while (std::optional<KeyEvent> event = decoder.Next()) {
    if (IsMouseEvent(*event)) continue;
    if (event->code == kCtrlCCode && (event->shift & kShiftCtrl) && !(event->shift & kShiftAlt)) {
      console.AddKey(19, 0, at_ms);
    } else if (event->code == kPasteKeyCode) {
      console.AddPaste(decoder.TakePaste());
    } else if (event->code != 0) {
      console.AddKey(event->code, event->shift, at_ms);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static fuzzing::ReusedBuffers buffers;
  FakeClock clock;
  FakeConsole console(clock);
  console.SetIdleWaitLimit(64);
  Frame frame(console, clock);
  buffers.LendTo(frame);
  frame.current_file_name = Directory() + "FUZZ.ASS";
  EditorState state;
  AssemblerState assembler;
  assembler.include_directory = Directory();
  LoadingHooks hooks(frame, state);

  KeyDecoder decoder;
  Rhythm rhythm(data[0]);
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  int64_t at_ms = clock.NowMilliseconds();
  while (!bytes.empty()) {
    const uint32_t draw = rhythm.Next();
    const size_t length = std::min<size_t>(bytes.size(), 1 + draw % 24);
    decoder.Push(bytes.substr(0, length));
    bytes.remove_prefix(length);
    // The Esc wait runs out before the rest of a sequence comes, now and then.
    if (decoder.Incomplete() && (draw & 0x100) != 0) decoder.Flush();
    TakeKeys(decoder, console, at_ms);
    at_ms += (draw & 0x7000) == 0x7000 ? 800 : 10;
  }
  decoder.Flush();
  TakeKeys(decoder, console, at_ms);
  try {
    EditorLoop(frame, state, assembler, hooks);
  } catch (const FatalExitCalled&) {
  } catch (const std::runtime_error&) {
  }
  buffers.TakeBackFrom(frame);
  return 0;
}
