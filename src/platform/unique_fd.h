// Owners for descriptors and FILE handles, so that every way out of a function closes
// what it opened. Header-only: hc11sim uses it too (target morva_unique_fd).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <utility>

namespace morva {

// One open file descriptor, closed when the owner goes; -1 holds nothing.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes the descriptor held (if any) and holds `fd` instead.
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  // Gives the descriptor up to the caller, who closes it; holds nothing after.
  int Release() { return std::exchange(fd_, -1); }
  // Closes the descriptor now, for a caller that must know whether the close worked
  // (a written file's last error can show there); false with errno set when it failed.
  bool Close() {
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || close(fd) == 0;
  }

 private:
  int fd_{-1};
};

// Closes a FILE opened with fopen.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace morva
