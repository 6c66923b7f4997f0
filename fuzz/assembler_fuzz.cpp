// Feeds arbitrary bytes to the assembler as a source text: it must neither crash nor
// write outside its buffers, whatever the text holds.
#include <cstddef>
#include <cstdint>

#include "assembler/assembler.h"
#include "platform/fake_console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static morva::FakeClock clock;
  static morva::FakeConsole console(clock);
  static morva::Frame frame(console, clock);
  static morva::AssemblerState state;
  if (frame.work_area.bytes.empty()) return 0;
  // Includes would read files of the working directory; keep the run self-contained.
  state.include_directory = "/nonexistent/";
  morva::AssembleText(frame, state, data, size);
  return 0;
}
