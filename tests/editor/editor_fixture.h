// A fresh editor on the fake console and clock: both text buffers laid out as at
// start, an empty work area, and hooks that load and save through the files subsystem
// and record every other call.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "assembler/assembler.h"
#include "editor/editor.h"
#include "files/load_save.h"
#include "frame/frame.h"
#include "frame/key_codes.h"
#include "frame/screen.h"
#include "platform/fake_console.h"

namespace morva::testing {

inline void PrepareBuffer(SourceBuffer& buffer) {
  buffer.block.assign(kSourceBufferSize, 0);
  buffer.block[1] = '\n';
  buffer.text_start = kSourceTextStart;
  buffer.limit = kSourceBufferLimit;
}

// A fake console that keeps a copy of the screen each time the program waits, so a
// test can see what a dialog showed while it was open.
class SnapshotConsole : public FakeConsole {
 public:
  explicit SnapshotConsole(FakeClock& clock) : FakeConsole(clock), clock_(clock) {}
  void WaitUntil(int64_t deadline_ms, std::span<const int> fds) override {
    snapshots.push_back(Video());
    snapshot_ms.push_back(clock_.NowMilliseconds());
    FakeConsole::WaitUntil(deadline_ms, fds);
  }
  void SleepUntil(int64_t deadline_ms) override {
    snapshots.push_back(Video());
    snapshot_ms.push_back(clock_.NowMilliseconds());
    FakeConsole::SleepUntil(deadline_ms);
  }
  // True when some snapshot shows `text` at (column, row).
  bool EverShown(int column, int row, std::string_view text) const {
    for (const VideoMemory& video : snapshots) {
      bool match = true;
      for (size_t k = 0; k < text.size() && match; ++k) {
        match = CellCharacter(video.At(column + static_cast<int>(k), row)) ==
                static_cast<uint8_t>(text[k]);
      }
      if (match) return true;
    }
    return false;
  }
  // The time of the first snapshot that shows `text` at (column, row), or -1.
  int64_t FirstShown(int column, int row, std::string_view text) const {
    for (size_t i = 0; i < snapshots.size(); ++i) {
      bool match = true;
      for (size_t k = 0; k < text.size() && match; ++k) {
        match = CellCharacter(snapshots[i].At(column + static_cast<int>(k), row)) ==
                static_cast<uint8_t>(text[k]);
      }
      if (match) return snapshot_ms[i];
    }
    return -1;
  }
  std::vector<VideoMemory> snapshots;
  std::vector<int64_t> snapshot_ms;

 private:
  FakeClock& clock_;
};

class RecordingHooks : public EditorHooks {
 public:
  RecordingHooks(Frame& frame, EditorState& state) : frame_(frame), state_(state) {}

  LoadResult LoadFile(const std::string& name) override {
    calls.push_back("LoadFile " + name);
    return morva::LoadFile(frame_, state_, name);
  }
  SaveResult SaveFile(SaveMode mode) override {
    calls.push_back("SaveFile " + std::to_string(static_cast<int>(mode)));
    if (save_result_override) return *save_result_override;
    return morva::SaveFile(frame_, state_, mode);
  }
  bool LinkSetUp() override {
    calls.push_back("LinkSetUp");
    return target_present;
  }
  void StartupExchange() override { calls.push_back("StartupExchange"); }
  int CollectMemory() override {
    calls.push_back("CollectMemory");
    return collect_result;
  }
  void RequestMemory() override { calls.push_back("RequestMemory"); }
  void DownloadAfterAssembly() override { calls.push_back("DownloadAfterAssembly"); }
  void ResetTarget() override { calls.push_back("ResetTarget"); }
  void HelpViewer() override { calls.push_back("HelpViewer"); }
  FileKeyResult FilesMenu() override {
    calls.push_back("FilesMenu");
    return files_menu_result;
  }
  int Step() override {
    calls.push_back("Step");
    if (on_step) on_step();
    return step_result;
  }
  FileKeyResult FileKeyHandler(uint16_t key_code) override {
    if (key_code == restart_on_key) return FileKeyResult::kFileOpened;
    return FileKeyResult::kNothingDone;
  }
  int FindDialog(char entry_letter) override {
    calls.push_back(std::string("FindDialog ") + entry_letter);
    return find_result;
  }
  int StartGo(int current_line, GoKind kind, const std::vector<int>& breakpoint_lines) override {
    (void)kind;
    (void)breakpoint_lines;
    calls.push_back("StartGo " + std::to_string(current_line));
    if (on_start_go) on_start_go();
    return go_result;
  }
  void ToggleSignedDisplay() override { calls.push_back("ToggleSignedDisplay"); }
  void ToggleMemoryPanel() override { calls.push_back("ToggleMemoryPanel"); }

  int Count(std::string_view call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }

  std::vector<std::string> calls;
  std::function<void()> on_step;      // runs inside each step
  std::function<void()> on_start_go;  // runs inside StartGo
  bool target_present{false};
  int collect_result{0};
  int step_result{0};
  int go_result{kGoRefused};
  int find_result{0};
  FileKeyResult files_menu_result{FileKeyResult::kNothingDone};
  uint16_t restart_on_key{0};
  std::optional<SaveResult> save_result_override;

 private:
  Frame& frame_;
  EditorState& state_;
};

class EditorTest : public ::testing::Test {
 protected:
  EditorTest() {
    PrepareBuffer(frame.main_buffer);
    PrepareBuffer(frame.side_buffer);
  }

  // Puts `text` into the current buffer as if loaded (without the loader's extra LF).
  void SetText(std::string_view text) {
    SourceBuffer& buffer = CurrentBuffer(frame, state);
    ASSERT_LT(text.size() + 2, buffer.block.size());
    std::fill(buffer.block.begin() + 2, buffer.block.end(), 0);
    std::copy(text.begin(), text.end(), buffer.block.begin() + 2);
    state.text_start = buffer.text_start;
    state.text_end = buffer.text_start + text.size();
    state.cursor = state.block_start = state.block_end = state.text_start;
    state.line_count = CountLines(frame, state);
  }
  std::string Text() {
    const SourceBuffer& buffer = CurrentBuffer(frame, state);
    return std::string(buffer.block.begin() + static_cast<ptrdiff_t>(state.text_start),
                       buffer.block.begin() + static_cast<ptrdiff_t>(state.text_end));
  }
  uint8_t EndByte() { return CurrentBuffer(frame, state).block[state.text_end]; }
  // Offset of the k-th byte of the text.
  size_t At(size_t k) const { return state.text_start + k; }

  // The characters of `count` cells from (column, row).
  std::string RowText(int column, int row, int count) {
    std::string text;
    for (int k = 0; k < count; ++k)
      text.push_back(static_cast<char>(CellCharacter(video().At(column + k, row))));
    return text;
  }
  uint8_t AttributeAt(int column, int row) { return CellAttribute(video().At(column, row)); }
  VideoMemory& video() { return console.Video(); }

  FakeClock clock;
  SnapshotConsole console{clock};
  Frame frame{console, clock};
  EditorState state;
  AssemblerState assembler;
  RecordingHooks hooks{frame, state};
};

}  // namespace morva::testing
