// What the editor fuzzers share: hooks that answer "no target, no file", and the
// editor's blocks obtained once and lent to each run cleared as a fresh start has them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "frame/buffers.h"

namespace morva::fuzzing {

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

}  // namespace morva::fuzzing
