// Whole-file binary reads and writes: no translation of line ends, a size cap on
// reading, and writing that never leaves a half-written file in the old one's place.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morva {

// The file's bytes when it can be read and holds at most `max_bytes`; otherwise
// nullopt with the reason in `error` (the system's text, or that it is too large).
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, size_t max_bytes,
                                                  std::string* error);

// Makes `bytes` the file's content, keeping the file's identity: its mode, owner,
// group and hard links. The bytes go to a temporary file in the same directory, are
// flushed to the disk and renamed over the old file when that keeps all of these;
// otherwise (hard links, another user's file, a directory we may not write) the file
// is written in place with its old content kept to be put back on failure. Either the
// new bytes are wholly written or the old file is unchanged. Returns false with the
// reason in `error`.
bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes, std::string* error);

// The file's length in bytes, or nullopt when it does not exist or is not a file.
std::optional<int64_t> FileLength(const std::string& path);

// The directory of the running program, with a trailing '/' ("./" when unknown).
std::string ExecutableDirectory();

}  // namespace morva
