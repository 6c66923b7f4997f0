// Included files ("$" lines and LIB): the include stack, and the IncludeCache in the
// WorkArea that keeps every included text in memory until the WorkArea is cleared.
//
// Cache layout: byte 0 the number of entries; entries from byte 128 on, each a 2-byte
// length, 6 reserved bytes, a 24-byte NUL-terminated name, the text (trailing
// characters below 0x21 removed, one line feed appended) and one free byte.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assembler/assembler_internal.h"

namespace morva {
namespace {

constexpr int kCacheEntryLimit = 255;  // the count is one byte

// Returns the offset of the cached entry named `name`, or 0 when there is none.
size_t FindCachedEntry(const Assembly& assembly, const std::string& name) {
  const std::span<uint8_t> cache = assembly.include_cache;
  size_t offset = kIncludeCacheEntriesOffset;
  for (int entry = 0; entry < cache[0] && offset + kIncludeCacheHeaderSize < cache.size();
       ++entry) {
    const size_t length = cache[offset] | (cache[offset + 1] << 8);
    // Entries that would leave the cache mean it was overwritten: nothing more is read.
    if (offset + kIncludeCacheHeaderSize + length + 1 > cache.size()) return 0;
    const char* entry_name = reinterpret_cast<const char*>(&cache[offset + 8]);
    if (std::strncmp(entry_name, name.c_str(), kIncludeCacheNameSize) == 0) return offset;
    offset += kIncludeCacheHeaderSize + length + 1;
  }
  return 0;
}

// Reads the file at `path`, at most kIncludeFileMax bytes; returns false when it cannot
// be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bytes.resize(kIncludeFileMax);
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  bytes.resize(got);
  return !failed;
}

// Loads the file into a new cache entry; returns its offset, or 0 after setting the
// statement error (the cache is then unchanged).
size_t LoadIntoCache(Assembly& assembly, const std::string& name) {
  AssemblerState& state = assembly.state;
  const std::span<uint8_t> cache = assembly.include_cache;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(state.include_directory + name, bytes)) {
    SetError(state, kErrorCannotOpenFile);
    return 0;
  }
  size_t length = bytes.size();
  while (length > 0 && bytes[length - 1] < 0x21) --length;
  const size_t entry_length = length + 1;  // the appended line feed
  const size_t offset = state.include_next_free;
  if (cache[0] >= kCacheEntryLimit ||
      offset + kIncludeCacheHeaderSize + entry_length + 1 > cache.size()) {
    SetError(state, kErrorIncludeCacheFull);
    return 0;
  }
  cache[offset] = static_cast<uint8_t>(entry_length & 0xFF);
  cache[offset + 1] = static_cast<uint8_t>(entry_length >> 8);
  std::memset(&cache[offset + 8], 0, kIncludeCacheNameSize);
  std::memcpy(&cache[offset + 8], name.data(), name.size());
  uint8_t* text = &cache[offset + kIncludeCacheHeaderSize];
  if (length > 0) std::memcpy(text, bytes.data(), length);
  text[length] = kLineFeed;
  // The free byte after the text holds a line feed too, so no scan runs past the entry.
  text[length + 1] = kLineFeed;
  state.include_next_free = offset + kIncludeCacheHeaderSize + entry_length + 1;
  ++cache[0];
  return offset;
}

// Writes the "c" record that tells pass 2 the depth and name of the text that follows.
void WriteDepthRecord(Assembly& assembly, uint16_t line_number) {
  AssemblerState& state = assembly.state;
  BeginRecordForLine(assembly, 'c', line_number);
  AppendRecordText(assembly, std::to_string(state.include_depth));
  AppendRecordByte(assembly, ' ');
  AppendRecordText(assembly, state.reading_name);
  EndRecord(assembly);
}

}  // namespace

void IncludeFile(Assembly& assembly, const uint8_t* position) {
  AssemblerState& state = assembly.state;
  const std::span<uint8_t> cache = assembly.include_cache;
  if (!state.include_cache_ready) {
    cache[0] = 0;
    state.include_next_free = kIncludeCacheEntriesOffset;
    state.include_cache_ready = true;
  }
  const uint8_t* name_end = TokenEnd(position);
  const std::string name(reinterpret_cast<const char*>(position), name_end - position);
  if (name.empty()) return SetError(state, kErrorCannotOpenFile);
  if (name.size() >= kIncludeCacheNameSize) return SetError(state, kErrorFileNameTooLong);
  if (state.include_depth >= kIncludeDepthLimit) return SetError(state, kErrorIncludeNesting);
  // A text that includes itself, directly or through others, would never end.
  bool circular = name == state.reading_name;
  for (int level = 1; level < state.include_depth; ++level)
    circular = circular || state.include_stack[level].name == name;
  if (circular) return SetError(state, kErrorIncludeNesting);

  size_t offset = FindCachedEntry(assembly, name);
  if (offset == 0) offset = LoadIntoCache(assembly, name);
  if (offset == 0) return;

  IncludeLevel& level = state.include_stack[state.include_depth];
  level.text_position = position;
  level.text_end = state.text_end;
  level.line_number = static_cast<uint16_t>(state.line_number + 1);
  level.name = state.reading_name;
  ++state.include_depth;
  state.line_number = 0;
  state.reading_name = name;
  WriteDepthRecord(assembly, 0);

  const size_t length = cache[offset] | (cache[offset + 1] << 8);
  state.text_position = &cache[offset + kIncludeCacheHeaderSize];
  state.text_end = state.text_position + length;
  state.include_opened = true;
}

void EndInclude(Assembly& assembly) {
  AssemblerState& state = assembly.state;
  --state.include_depth;
  IncludeLevel& level = state.include_stack[state.include_depth];
  state.text_position = NextLine(level.text_position, level.text_end);
  state.text_end = level.text_end;
  state.line_number = level.line_number;
  state.reading_name = level.name;
  WriteDepthRecord(assembly, state.line_number);
}

void MarkIncludeCacheUninitialised(AssemblerState& state) {
  state.include_cache_ready = false;
  state.include_next_free = kIncludeCacheEntriesOffset;
}

}  // namespace morva
