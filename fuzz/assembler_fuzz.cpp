// Feeds arbitrary bytes to the assembler as a source text and the files it includes:
// the input is cut at each "\0\0" into the main text and up to three included files,
// named A, B and C, written to a directory of the run's own in memory (tmpfs), where
// "$A" lines and LIB read them through the include cache. The object image then goes
// through morva-asm's S19 writer and back through the simulator's S19 reader, which
// must give every byte at its address again. Nothing may crash or write outside the
// assembler's buffers, whatever the texts hold.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "assembler/assembler.h"
#include "frame/fatal_exit.h"
#include "platform/fake_console.h"
#include "run_directory.h"
#include "s19.h"

// morva-asm's writers, used as the program uses them.
#define main MorvaAsmMain
#include "../tools/morva_asm.cpp"
#undef main

namespace {

constexpr const char* kIncludeNames[] = {"A", "B", "C"};

const std::string& IncludeDirectory() {
  static const morva::fuzzing::RunDirectory directory("assembler");
  return directory.Path();
}

// Writes the included file, or removes it when the input has none of that name.
void PutIncludeFile(const std::string& name, const std::string_view* text) {
  const std::string path = IncludeDirectory() + name;
  if (text == nullptr) {
    unlink(path.c_str());
    return;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) __builtin_trap();
  std::fwrite(text->data(), 1, text->size(), file);
  std::fclose(file);
}

// The S19 text read back gives each byte of every range at its address.
void CheckS19RoundTrip(const morva::AssemblerState& state) {
  const std::string text = morva::S19Text(state);
  morva::sim::S19Image image;
  std::string error;
  if (!morva::sim::ParseS19(text, image, error)) __builtin_trap();
  std::vector<int> memory(0x10000, -1);
  for (const morva::sim::S19Chunk& chunk : image.chunks) {
    for (size_t i = 0; i < chunk.bytes.size(); ++i)
      memory[(chunk.address + i) & 0xFFFF] = chunk.bytes[i];
  }
  for (const morva::ObjectRange& range : morva::ObjectImageRanges(state)) {
    const std::span<const uint8_t> bytes = morva::ObjectRangeBytes(state, range);
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (memory[(range.start + i) & 0xFFFF] != bytes[i]) __builtin_trap();
    }
  }
  if (!image.entry || *image.entry != morva::ObjectImageStart(state)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static morva::FakeClock clock;
  static morva::FakeConsole console(clock);
  static morva::Frame frame(console, clock);
  static morva::AssemblerState state;
  if (frame.work_area.bytes.empty()) return 0;

  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view parts[4];
  size_t count = 0;
  while (count < 3) {
    const size_t cut = input.find(std::string_view("\0\0", 2));
    if (cut == std::string_view::npos) break;
    parts[count++] = input.substr(0, cut);
    input.remove_prefix(cut + 2);
  }
  parts[count++] = input;
  for (size_t i = 0; i < 3; ++i)
    PutIncludeFile(kIncludeNames[i], i + 1 < count ? &parts[i + 1] : nullptr);

  // Each run stands alone: the cache forgets the files of the run before.
  morva::MarkIncludeCacheUninitialised(state);
  state.include_directory = IncludeDirectory();
  morva::AssembleText(morva::WorkAreaWorld(frame.work_area, morva::FatalExitOf(frame)), state,
                      reinterpret_cast<const uint8_t*>(parts[0].data()), parts[0].size());
  if (state.error_count == 0 && !morva::ObjectImageRanges(state).empty()) {
    CheckS19RoundTrip(state);
    if (state.filled_image.size() != state.image_length) __builtin_trap();
  }
  return 0;
}
