// How many bytes the renderer sends to the terminal: a full redraw of the main
// screen image, and the updates for one changed cell (typing a character, and the
// dearest single cell: new colours far from the cursor). Reported as counters.
#include <benchmark/benchmark.h>

#include "frame/screen.h"
#include "frame/screen_images.h"
#include "platform/screen_renderer.h"

namespace morva {
namespace {

VideoMemory MainScreen() {
  VideoMemory video;
  DrawImage(video, MainScreenImage(), 1, 1);
  video.cursor_column = 13;
  video.cursor_row = 2;
  return video;
}

void FullRedrawOfTheMainScreen(benchmark::State& state) {
  VideoMemory video = MainScreen();
  size_t bytes = 0;
  for (auto _ : state) {
    RenderResult result = RenderChanges(TerminalFrame{}, video, RenderOptions{});
    bytes = result.bytes.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(FullRedrawOfTheMainScreen);

void FullRedrawOfTheMainScreenTruecolor(benchmark::State& state) {
  VideoMemory video = MainScreen();
  size_t bytes = 0;
  for (auto _ : state) {
    RenderResult result = RenderChanges(TerminalFrame{}, video, RenderOptions{true});
    bytes = result.bytes.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(FullRedrawOfTheMainScreenTruecolor);

// A character typed into the source window: the cell changes, the cursor moves on.
void OneTypedCharacter(benchmark::State& state) {
  VideoMemory video = MainScreen();
  TerminalFrame shown = RenderChanges(TerminalFrame{}, video, RenderOptions{}).shown;
  // A first key sets the source window's colours.
  video.At(13, 2) = MakeCell('L', 0x1F);
  video.cursor_column = 14;
  shown = RenderChanges(shown, video, RenderOptions{}).shown;
  size_t bytes = 0;
  for (auto _ : state) {
    VideoMemory next = video;
    next.At(14, 2) = MakeCell('D', 0x1F);
    next.cursor_column = 15;
    RenderResult result = RenderChanges(shown, next, RenderOptions{});
    bytes = result.bytes.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(OneTypedCharacter);

// One cell in new colours at the far corner from the cursor.
void OneCellFarFromTheCursor(benchmark::State& state) {
  VideoMemory video = MainScreen();
  TerminalFrame shown = RenderChanges(TerminalFrame{}, video, RenderOptions{}).shown;
  size_t bytes = 0;
  for (auto _ : state) {
    VideoMemory next = video;
    next.At(79, 24) = MakeCell(0xDB, 0x4F);
    RenderResult result = RenderChanges(shown, next, RenderOptions{});
    bytes = result.bytes.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(OneCellFarFromTheCursor);

}  // namespace
}  // namespace morva

BENCHMARK_MAIN();
