// How long one assembly takes: the 14,978-byte source the main buffer holds at start
// and a 60,000-byte one, the largest the editor loads. The goal for the smaller one is
// under a millisecond, well inside one idle time slot of the editor.
//
// With --write-sources DIR the program instead writes the 60,000-byte program as
// DIR/large.ass (MORVA) and DIR/large.s (m68hc11-as), for the whole-process comparison
// of bench/assembler_vs_gnu.sh.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>

#include "assembler/assembler.h"
#include "assembler_source.h"

namespace morva {
namespace {

void AssembleSourceOfSize(benchmark::State& run, size_t size) {
  WorkArea work_area;
  const AssemblerWorld world = WorkAreaWorld(work_area, nullptr);
  AssemblerState state;
  // The larger source has more listing lines than the WorkArea's area holds.
  if (size > kSourceBufferLimit) state.own_listing_size = 100000;
  const std::string source = BenchmarkSource(size, SourceDialect::kMorva);
  const auto* text = reinterpret_cast<const uint8_t*>(source.data());
  int result = AssembleText(world, state, text, source.size()).placed_bytes;
  if (result == 0 || state.error_count != 0) {
    run.SkipWithError("the benchmark source does not assemble");
    return;
  }
  for (auto _ : run) {
    result = AssembleText(world, state, text, source.size()).placed_bytes;
    benchmark::DoNotOptimize(result);
  }
  run.counters["source_bytes"] = static_cast<double>(source.size());
  run.counters["object_bytes"] = result;
  run.SetBytesProcessed(static_cast<int64_t>(run.iterations() * source.size()));
}

void BM_AssembleMainBufferSource(benchmark::State& run) {
  AssembleSourceOfSize(run, 14978);
}
void BM_AssembleLargestFile(benchmark::State& run) {
  AssembleSourceOfSize(run, 60000);
}

BENCHMARK(BM_AssembleMainBufferSource)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AssembleLargestFile)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace morva

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-sources") == 0) {
    const std::string directory = argv[2];
    std::ofstream(directory + "/large.ass", std::ios::binary)
        << morva::BenchmarkSource(60000, morva::SourceDialect::kMorva);
    std::ofstream(directory + "/large.s", std::ios::binary)
        << morva::BenchmarkSource(60000, morva::SourceDialect::kGnu);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
