// Whole-file binary reads and writes: no translation of line ends, a size cap on
// reading, and writing that never leaves a half-written file in the old one's place.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace morva {

// What the system says of a file: its kind, its length and the identity that shows
// whether another program has written or replaced it since.
struct FileStatus {
  enum class Kind : uint8_t { kRegular, kDirectory, kOther };
  Kind kind{Kind::kOther};
  int64_t size{0};
  uint64_t device{0};
  uint64_t inode{0};
  int64_t modified_ns{0};  // the last change of the content, in ns since 1970
};

// The status of what `path` names (through symbolic links); nullopt when it cannot be
// looked at. `absent` (when given) then tells whether that is because nothing is
// there: the name is free for a new file.
std::optional<FileStatus> StatusOf(const std::string& path, bool* absent = nullptr);

// True when the path names something that exists (a file, a directory, a device).
bool PathExists(const std::string& path);

// A file opened for reading, closed when it goes. Opening never waits (a FIFO or a
// device named by mistake is refused by its status, not waited for).
class InputFile {
 public:
  static std::optional<InputFile> Open(const std::string& path);

  std::optional<FileStatus> Status() const;
  // Reads up to `length` bytes, going on after interruptions; returns how many came
  // (fewer at the end of the file or on an error).
  size_t Read(uint8_t* destination, size_t length);

 private:
  explicit InputFile(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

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
