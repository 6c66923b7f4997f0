// Feeds an arbitrary stream of keys to the editor loop on the fake console: typing,
// movement, blocks, the clipboard, line editing and re-assembly must never crash, hang
// or write outside the text buffer, the clipboard or the screen.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "assembler/assembler.h"
#include "editor/editor.h"
#include "frame/buffers.h"
#include "frame/key_codes.h"
#include "platform/fake_console.h"

namespace {

using namespace morva;

// Keys the editor acts on, reached from the bytes at and above 0x80.
constexpr uint16_t kExtendedKeys[] = {
    key::kAltM,     key::kF4,       key::kF7,   key::kF9,   key::kF10,      key::kF11,
    key::kHome,     key::kUp,       key::kPgUp, key::kLeft, key::kRight,    key::kEnd,
    key::kDown,     key::kPgDn,     key::kIns,  key::kDel,  key::kShiftF10, key::kCtrlRight,
    key::kCtrlPgDn, key::kCtrlPgUp, key::kF8,   key::kF2,   key::kAltF3,    key::kF3};

class NoTargetHooks : public EditorHooks {
 public:
  LoadResult LoadFile(const std::string&) override { return LoadResult::kFailed; }
  SaveResult SaveFile(SaveMode) override { return SaveResult::kNotSaved; }
  int Step() override { return -2; }
};

// The three blocks of the run, obtained once and handed to each run's frame cleared to
// what a fresh start has: a run then costs the editor's work, not 80 KB of allocation.
struct ReusedBuffers {
  std::vector<uint8_t> main_block = std::vector<uint8_t>(kSourceBufferSize);
  std::vector<uint8_t> side_block = std::vector<uint8_t>(kSourceBufferSize);
  std::vector<uint8_t> work_bytes = std::vector<uint8_t>(kWorkAreaSize);

  // Clears the block, or replaces it when its size or capacity is not the fresh one.
  static void Refresh(std::vector<uint8_t>& block, size_t size) {
    if (block.size() != size || block.capacity() != size) {
      block = std::vector<uint8_t>(size);
    } else {
      std::fill(block.begin(), block.end(), uint8_t{0});
    }
  }

  // Lends the blocks, cleared, to the frame. A block the editor grew in the last run is
  // made afresh, so that no run starts with room a fresh start would not have.
  void LendTo(Frame& frame) {
    Refresh(main_block, kSourceBufferSize);
    Refresh(side_block, kSourceBufferSize);
    Refresh(work_bytes, kWorkAreaSize);
    main_block[1] = '\n';
    side_block[1] = '\n';
    frame.main_buffer.block.swap(main_block);
    frame.side_buffer.block.swap(side_block);
    frame.work_area.bytes.swap(work_bytes);
  }
  // Takes the blocks back from the frame before it goes.
  void TakeBackFrom(Frame& frame) {
    frame.main_buffer.block.swap(main_block);
    frame.side_buffer.block.swap(side_block);
    frame.work_area.bytes.swap(work_bytes);
  }
};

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
