// Included files ("$" lines and LIB): the include stack, and the IncludeCache in the
// WorkArea that keeps every included text in memory until the WorkArea is cleared.
//
// Cache layout: byte 0 the number of entries; entries from byte 128 on, each a 2-byte
// length, 6 reserved bytes, a 24-byte NUL-terminated name, the text (trailing
// characters below 0x21 removed, one line feed appended) and one free byte.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

enum class ReadResult { kRead, kCannotOpen, kTooLarge };

// Reads the regular file at `path`, at most `limit` bytes. Anything else (a FIFO, a
// terminal, a directory, a device) is refused without reading a byte: opening does not
// wait for a FIFO's writer, and a terminal never becomes the controlling one.
ReadResult ReadWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ReadResult::kCannotOpen;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return ReadResult::kCannotOpen;
  }
  if (static_cast<uint64_t>(info.st_size) > limit) {
    close(fd);
    return ReadResult::kTooLarge;
  }
  // One byte more than the size, to see a file that grew since fstat.
  bytes.resize(static_cast<size_t>(info.st_size) + 1);
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return ReadResult::kCannotOpen;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  if (got > limit) return ReadResult::kTooLarge;
  bytes.resize(got);
  return ReadResult::kRead;
}

// Loads the file into a new cache entry; returns its offset, or 0 after setting the
// statement error (the cache is then unchanged).
size_t LoadIntoCache(Assembly& assembly, const std::string& name) {
  AssemblerState& state = assembly.state;
  PassState& pass = assembly.pass;
  const std::span<uint8_t> cache = assembly.include_cache;
  std::vector<uint8_t> bytes;
  // No file larger than the cache's free room can be kept (trailing blanks aside).
  const size_t room = cache.size() - std::min(cache.size(), state.include_next_free);
  switch (ReadWholeFile(state.include_directory + name, std::min(room, kIncludeFileMax), bytes)) {
    case ReadResult::kRead:
      break;
    case ReadResult::kCannotOpen:
      SetError(pass, kErrorCannotOpenFile);
      return 0;
    case ReadResult::kTooLarge:
      SetError(pass, kErrorIncludeCacheFull);
      return 0;
  }
  size_t length = bytes.size();
  while (length > 0 && bytes[length - 1] < 0x21) --length;
  const size_t entry_length = length + 1;  // the appended line feed
  const size_t offset = state.include_next_free;
  if (cache[0] >= kCacheEntryLimit ||
      offset + kIncludeCacheHeaderSize + entry_length + 1 > cache.size()) {
    SetError(pass, kErrorIncludeCacheFull);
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
void WriteDepthRecord(Assembly& assembly, uint32_t line_number) {
  PassState& pass = assembly.pass;
  BeginRecordForLine(assembly, 'c', line_number);
  AppendRecordText(assembly, std::to_string(pass.include_depth));
  AppendRecordByte(assembly, ' ');
  AppendRecordText(assembly, pass.reading_name);
  EndRecord(assembly);
}

}  // namespace

void IncludeFile(Assembly& assembly, const uint8_t* position) {
  AssemblerState& state = assembly.state;
  PassState& pass = assembly.pass;
  const std::span<uint8_t> cache = assembly.include_cache;
  if (!state.include_cache_ready) {
    cache[0] = 0;
    state.include_next_free = kIncludeCacheEntriesOffset;
    state.include_cache_ready = true;
  }
  const uint8_t* name_end = TokenEnd(position);
  const std::string name(reinterpret_cast<const char*>(position), name_end - position);
  if (name.empty()) return SetError(pass, kErrorCannotOpenFile);
  if (name.size() >= kIncludeCacheNameSize) return SetError(pass, kErrorFileNameTooLong);
  if (pass.include_depth >= kIncludeDepthLimit) return SetError(pass, kErrorIncludeNesting);
  // A text that includes itself, directly or through others, would never end.
  bool circular = name == pass.reading_name;
  for (int level = 1; level < pass.include_depth; ++level)
    circular = circular || pass.include_stack[level].name == name;
  if (circular) return SetError(pass, kErrorIncludeNesting);

  size_t offset = FindCachedEntry(assembly, name);
  if (offset == 0) offset = LoadIntoCache(assembly, name);
  if (offset == 0) return;

  IncludeLevel& level = pass.include_stack[pass.include_depth];
  level.text_position = position;
  level.text_end = pass.text_end;
  level.line_number = pass.line_number + 1;
  level.name = pass.reading_name;
  ++pass.include_depth;
  pass.line_number = 0;
  pass.reading_name = name;
  WriteDepthRecord(assembly, 0);
  level.open_record_block = pass.block_index;
  level.open_record_start = pass.record_start;
  level.open_record_end = pass.record_write;

  const size_t length = cache[offset] | (cache[offset + 1] << 8);
  pass.text_position = &cache[offset + kIncludeCacheHeaderSize];
  pass.text_end = pass.text_position + length;
  pass.include_opened = true;
}

void EndInclude(Assembly& assembly) {
  PassState& pass = assembly.pass;
  --pass.include_depth;
  IncludeLevel& level = pass.include_stack[pass.include_depth];
  pass.text_position = NextLine(level.text_position, level.text_end);
  pass.text_end = level.text_end;
  pass.line_number = level.line_number;
  pass.reading_name = level.name;
  // An included text that wrote no record (definitions only) needs no "c" records.
  if (pass.block_index == level.open_record_block && pass.record_write == level.open_record_end &&
      !pass.last_record_is_reserve) {
    pass.record_write = level.open_record_start;
    return;
  }
  WriteDepthRecord(assembly, pass.line_number);
}

void MarkIncludeCacheUninitialised(AssemblerState& state) {
  state.include_cache_ready = false;
  state.include_next_free = kIncludeCacheEntriesOffset;
  // The cleared WorkArea no longer has the listing's line feeds.
  state.listing_dirty_end = SIZE_MAX;
}

}  // namespace morva
