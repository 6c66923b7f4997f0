// The editor's costs per key and while idle: the terminal bytes one typed character
// and one cursor movement cause in the assembler layout, the work per key on a
// 60,000-byte text, and the CPU time of the idle loop per second of idling.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

#include "assembler/assembler.h"
#include "editor/editor.h"
#include "frame/key_codes.h"
#include "frame/screen.h"
#include "frame/screen_images.h"
#include "platform/fake_console.h"
#include "platform/screen_renderer.h"

namespace morva {
namespace {

class TextHooks : public EditorHooks {
 public:
  LoadResult LoadFile(const std::string&) override { return LoadResult::kFailed; }
  SaveResult SaveFile(SaveMode) override { return SaveResult::kNotSaved; }
};

// An editor in the assembler layout holding `text` in the MainBuffer.
struct Bench {
  explicit Bench(const std::string& text) {
    for (SourceBuffer* buffer : {&frame.main_buffer, &frame.side_buffer}) {
      buffer->block.assign(std::max(kSourceBufferSize, text.size() + 5000), 0);
      buffer->block[1] = '\n';
    }
    std::memcpy(frame.main_buffer.data() + 2, text.data(), text.size());
    state.text_start = 2;
    state.text_end = 2 + text.size();
    frame.layout = Layout::kAssembler;
    frame.target_mode = TargetMode::kAbsent;
    state.window_left = 13;
    state.window_width = 45;
    state.window_height = 18;
    DrawImage(frame.video(), MainScreenImage(), 1, 1);
  }
  // One pass of the loop after a key: recount, redraw, status and cursor.
  void Pass() {
    state.line_count = CountLines(frame, state);
    int row = RefreshView(frame, state);
    ShowLineColumn(frame, state);
    SetCursor(frame.video(), state.window_left + state.column - state.horizontal_scroll, row);
    state.cursor = PositionAtColumn(frame, state, state.column, state.line, Pad::kNo);
  }
  void Key(uint16_t code) {
    Dispatch(frame, state, assembler, hooks, code, 0);
    Pass();
  }

  FakeClock clock;
  FakeConsole console{clock};
  Frame frame{console, clock};
  EditorState state;
  AssemblerState assembler;
  TextHooks hooks;
};

std::string Source(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "LOOP" + std::to_string(i) + "\tLDAA\t#$12\t; count\r\n";
  return text + "\n";
}

void TerminalBytesForOneTypedCharacter(benchmark::State& bench_state) {
  size_t bytes = 0;
  for (auto _ : bench_state) {
    bench_state.PauseTiming();
    Bench bench(Source(300));
    bench.state.line = 150;
    bench.state.screen_row = 9;
    bench.state.column = 12;
    bench.Pass();
    TerminalFrame shown = RenderChanges(TerminalFrame{}, bench.frame.video(), {}).shown;
    bench_state.ResumeTiming();
    bench.Key('X');
    bytes = RenderChanges(shown, bench.frame.video(), {}).bytes.size();
  }
  bench_state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(TerminalBytesForOneTypedCharacter);

void TerminalBytesForCursorRight(benchmark::State& bench_state) {
  size_t bytes = 0;
  for (auto _ : bench_state) {
    bench_state.PauseTiming();
    Bench bench(Source(300));
    bench.state.line = 150;
    bench.state.screen_row = 9;
    bench.state.column = 12;
    bench.Pass();
    TerminalFrame shown = RenderChanges(TerminalFrame{}, bench.frame.video(), {}).shown;
    bench_state.ResumeTiming();
    bench.Key(key::kRight);
    bytes = RenderChanges(shown, bench.frame.video(), {}).bytes.size();
  }
  bench_state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(TerminalBytesForCursorRight);

// Typing into the middle of a 60,000-byte text: dispatch, recount, redraw.
void WorkPerKeyOnSixtyThousandBytes(benchmark::State& bench_state) {
  std::string text;
  while (text.size() < 60000) text += "\tLDAA\t#$12\t; a comment that fills the line\r\n";
  text.resize(60000);
  Bench bench(text);
  bench.state.line = 1200;
  bench.state.screen_row = 9;
  bench.state.column = 9;
  bench.Pass();
  bool insert = true;
  for (auto _ : bench_state) {
    bench.Key(insert ? uint16_t{'X'} : key::kBackspace);
    insert = !insert;
  }
}
BENCHMARK(WorkPerKeyOnSixtyThousandBytes)->Unit(benchmark::kMicrosecond);

// CPU time the idle loop takes for one second of idling on the fake clock: every
// wait lasts to the next tick boundary, so this is the work of ~18 wakes.
void IdleCpuPerSecond(benchmark::State& bench_state) {
  for (auto _ : bench_state) {
    bench_state.PauseTiming();
    Bench bench(Source(300));
    bench.frame.layout = Layout::kEditor;
    bench.console.SetIdleWaitLimit(182);  // ten seconds of ticks
    bench_state.ResumeTiming();
    try {
      EditorLoop(bench.frame, bench.state, bench.assembler, bench.hooks);
    } catch (const std::runtime_error&) {
    }
    bench_state.PauseTiming();
    bench_state.counters["idle_ms"] = static_cast<double>(bench.clock.NowMilliseconds());
    bench_state.counters["waits"] = bench.console.waits();
    bench_state.ResumeTiming();
  }
}
BENCHMARK(IdleCpuPerSecond)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace morva

BENCHMARK_MAIN();
