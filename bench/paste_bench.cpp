// The work of one bracketed paste of 10 KB (200 lines of 50 bytes, leading blanks,
// CR line ends as terminals send them) into a 2 KB source in the assembler layout:
// the paste key's dispatch as one undo step, then the loop's pass (recount, redraw).
// The goal is under 10 ms per paste.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "assembler/assembler.h"
#include "editor/editor.h"
#include "frame/key_codes.h"
#include "frame/screen.h"
#include "frame/screen_images.h"
#include "platform/fake_console.h"

namespace morva {
namespace {

// Stands in for the editor's file access: a load reports failure and a save reports that nothing
// was saved, so a run touches no disk.
class NoFiles : public EditorHooks {
 public:
  LoadResult LoadFile(const std::string&) override { return LoadResult::kFailed; }
  SaveResult SaveFile(SaveMode) override { return SaveResult::kNotSaved; }
};

// Pads each line with 'x' to width - 1 characters and then adds line_end. Width 50 therefore gives
// 50 bytes a line with "\r" but 51 with "\r\n": the source is 40 * 51 = 2,040 bytes, the paste 200
// * 50 = 10,000.
std::string Lines(int count, size_t width, const char* line_end) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    std::string line =
        (i % 2 == 0 ? "    " : "\t") + std::string("LDAA #$12 ; line ") + std::to_string(i) + " ";
    line.resize(width - 1, 'x');
    text += line + line_end;
  }
  return text;
}

void BM_BracketedPasteOf10KB(benchmark::State& bench) {
  const std::string source = Lines(40, 50, "\r\n");
  const std::string pasted = Lines(200, 50, "\r");
  FakeClock clock;
  FakeConsole console{clock};
  Frame frame{console, clock};
  EditorState state;
  AssemblerState assembler;
  NoFiles hooks;
  frame.layout = Layout::kAssembler;
  frame.target_mode = TargetMode::kAbsent;
  state.window_left = 13;
  state.window_width = 45;
  state.window_height = 18;
  DrawImage(frame.video(), MainScreenImage(), 1, 1);
  for (SourceBuffer* buffer : {&frame.main_buffer, &frame.side_buffer}) {
    buffer->block.assign(kSourceBufferSize, 0);
    // The text starts at offset 2, so this newline sits just before its first line; the reset in
    // the loop starts at offset 2 and leaves it in place.
    buffer->block[1] = '\n';
  }
  for (auto _ : bench) {
    bench.PauseTiming();
    // The previous iteration left a longer text, so everything from offset 2 is cleared before the
    // short source is copied back.
    std::memset(frame.main_buffer.data() + 2, 0, frame.main_buffer.block.size() - 2);
    std::memcpy(frame.main_buffer.data() + 2, source.data(), source.size());
    state.text_start = state.cursor = state.block_start = state.block_end = 2;
    state.text_end = 2 + source.size();
    state.line = 20;
    state.column = 1;
    state.screen_row = 10;
    ResetUndo(state);
    // Queuing the paste and reading its key event stay outside the timed part.
    console.AddPaste(pasted);
    KeyEvent event = console.ReadKey();
    bench.ResumeTiming();

    BeginEditStep(frame, state);
    Dispatch(frame, state, assembler, hooks, event.code, 0);
    EndEditStep(frame, state);
    state.line_count = CountLines(frame, state);
    RefreshView(frame, state);
    state.cursor = PositionAtColumn(frame, state, state.column, state.line, Pad::kNo);
    benchmark::DoNotOptimize(state.text_end);
  }
  // Expects 2,040 + 10,000 + 200 = 12,240 bytes: the text must grow by one byte more per pasted
  // line than was sent, as when each CR is stored as CR LF. Only the last iteration's text is
  // checked.
  if (state.text_end - state.text_start != source.size() + pasted.size() + 200) {
    bench.SkipWithError("the paste did not arrive whole");
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) *
                          static_cast<int64_t>(pasted.size()));
}
BENCHMARK(BM_BracketedPasteOf10KB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morva

BENCHMARK_MAIN();
