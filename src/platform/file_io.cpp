#include "platform/file_io.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace morva {
namespace {

std::string SystemError() {
  return std::strerror(errno);
}

FileStatus StatusFrom(const struct stat& info) {
  FileStatus status;
  status.kind = S_ISREG(info.st_mode)   ? FileStatus::Kind::kRegular
                : S_ISDIR(info.st_mode) ? FileStatus::Kind::kDirectory
                                        : FileStatus::Kind::kOther;
  status.size = info.st_size;
  status.device = info.st_dev;
  status.inode = info.st_ino;
  status.modified_ns =
      static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return status;
}

// Writes all of `bytes` with `write_some(from, length, done)`, which writes what it can
// of `length` bytes at `from` (the `done` bytes before them already written) and returns
// how many it wrote, as write(2) does; false on any error (errno says which).
template <typename WriteSome>
bool WriteAllWith(std::span<const uint8_t> bytes, WriteSome write_some) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write_some(bytes.data() + done, bytes.size() - done, done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool WriteAllBytes(int fd, std::span<const uint8_t> bytes) {
  return WriteAllWith(
      bytes, [fd](const uint8_t* from, size_t length, size_t) { return write(fd, from, length); });
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The process's file-creation mask (read without changing it for long).
mode_t CurrentUmask() {
  mode_t mask = umask(0022);
  umask(mask);
  return mask;
}

// Writes all of `bytes` at the offset; false on any error (errno says which).
bool WriteAllAt(int fd, std::span<const uint8_t> bytes, off_t offset) {
  return WriteAllWith(bytes, [fd, offset](const uint8_t* from, size_t length, size_t done) {
    return pwrite(fd, from, length, offset + static_cast<off_t>(done));
  });
}

// Reads the whole open file from its start; false on a read error.
bool ReadAll(int fd, std::vector<uint8_t>& bytes) {
  bytes.clear();
  uint8_t chunk[65536];
  off_t offset = 0;
  for (;;) {
    ssize_t n = pread(fd, chunk, sizeof chunk, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.insert(bytes.end(), chunk, chunk + n);
    offset += n;
  }
}

// Writes the file in place, so that it stays the same file (its links, owner, group
// and mode). Its old content is kept in memory and put back when the write fails, so
// the file holds either the new text whole or the old one. The space is reserved
// first where the file system can, so a full disk fails before anything is written.
bool OverwriteInPlace(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
  UniqueFd file(open(path.c_str(), O_RDWR | O_CLOEXEC));
  if (!file.valid()) {
    *error = SystemError();
    return false;
  }
  const int fd = file.get();
  std::vector<uint8_t> backup;
  if (!ReadAll(fd, backup)) {
    *error = SystemError();
    return false;
  }
  const off_t old_size = static_cast<off_t>(backup.size());
  const off_t new_size = static_cast<off_t>(bytes.size());
  bool ok = true;
  if (new_size > old_size && fallocate(fd, 0, 0, new_size) != 0 && errno != EOPNOTSUPP &&
      errno != ENOSYS) {
    ok = false;
  }
  if (ok) ok = WriteAllAt(fd, bytes, 0) && ftruncate(fd, new_size) == 0 && fsync(fd) == 0;
  if (!ok) {
    *error = SystemError();
    // The old bytes go back into the blocks they had, which needs no new space.
    WriteAllAt(fd, backup, 0);
    if (ftruncate(fd, old_size) != 0) {
      // Nothing more can be done; the old bytes are back in place.
    }
    fsync(fd);
  }
  if (!file.Close() && ok) {
    *error = SystemError();
    ok = false;
  }
  return ok;
}

// True when the process may not write a file of `length` bytes (its file-size limit).
bool PastFileSizeLimit(size_t length) {
  rlimit limit{};
  return getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
         length > limit.rlim_cur;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, size_t max_bytes,
                                                  std::string* error) {
  const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) {
    *error = SystemError();
    return std::nullopt;
  }
  const int fd = file.get();
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *error = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  // Read one byte past the cap to notice a file that grew since fstat.
  bytes.resize(std::min<size_t>(static_cast<size_t>(info.st_size), max_bytes) + 1);
  size_t done = 0;
  for (;;) {
    if (done == bytes.size()) {
      if (done > max_bytes) break;
      bytes.resize(std::min(bytes.size() * 2, max_bytes + 1));
    }
    ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = SystemError();
      return std::nullopt;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (done > max_bytes) {
    *error = "file is larger than " + std::to_string(max_bytes) + " bytes";
    return std::nullopt;
  }
  bytes.resize(done);
  return bytes;
}

bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
  // Through a symbolic link the file it names is replaced, not the link.
  std::string target = path;
  char resolved[PATH_MAX];
  struct stat link_info {};
  if (lstat(path.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode) &&
      realpath(path.c_str(), resolved) != nullptr) {
    target = resolved;
  }
  struct stat old_info {};
  bool exists = stat(target.c_str(), &old_info) == 0;
  if (exists && !S_ISREG(old_info.st_mode)) {
    *error = S_ISDIR(old_info.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    return false;
  }
  // A file we may not write is left alone: the rename below would replace it all the
  // same, since that needs only the directory's permission.
  if (exists && access(target.c_str(), W_OK) != 0) {
    *error = SystemError();
    return false;
  }
  if (PastFileSizeLimit(bytes.size())) {
    *error = std::strerror(EFBIG);
    return false;
  }
  // A file with other names (hard links) stays one file with them: written in place.
  if (exists && old_info.st_nlink > 1) return OverwriteInPlace(target, bytes, error);
  mode_t mode = exists ? (old_info.st_mode & 07777) : (0666 & ~CurrentUmask());

  std::string directory = DirectoryOf(target);
  std::string temporary = directory + "/.morva-save-XXXXXX";
  UniqueFd file(mkostemp(temporary.data(), O_CLOEXEC));
  if (!file.valid()) {
    // A directory we may not write to, holding a file we may write.
    if (exists && (errno == EACCES || errno == EPERM || errno == EROFS))
      return OverwriteInPlace(target, bytes, error);
    *error = SystemError();
    return false;
  }
  // The new file gets the old one's owner and group; where it cannot (another user's
  // file), the old file is written in place so that it keeps them.
  if (exists && (old_info.st_uid != geteuid() || old_info.st_gid != getegid()) &&
      fchown(file.get(), old_info.st_uid, old_info.st_gid) != 0) {
    file.Reset();
    unlink(temporary.c_str());
    return OverwriteInPlace(target, bytes, error);
  }
  bool ok =
      fchmod(file.get(), mode) == 0 && WriteAllBytes(file.get(), bytes) && fsync(file.get()) == 0;
  if (!ok) *error = SystemError();
  if (!file.Close() && ok) {
    *error = SystemError();
    ok = false;
  }
  if (ok && rename(temporary.c_str(), target.c_str()) != 0) {
    *error = SystemError();
    ok = false;
  }
  if (!ok) {
    unlink(temporary.c_str());
    return false;
  }
  // Make the rename itself durable.
  const UniqueFd directory_fd(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory_fd.valid()) fsync(directory_fd.get());
  return true;
}

std::optional<FileStatus> StatusOf(const std::string& path, bool* absent) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    if (absent != nullptr) *absent = errno == ENOENT || errno == ENOTDIR;
    return std::nullopt;
  }
  if (absent != nullptr) *absent = false;
  return StatusFrom(info);
}

bool PathExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

std::optional<InputFile> InputFile::Open(const std::string& path) {
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return std::nullopt;
  return InputFile(std::move(fd));
}

std::optional<FileStatus> InputFile::Status() const {
  struct stat info {};
  if (fstat(fd_.get(), &info) != 0) return std::nullopt;
  return StatusFrom(info);
}

size_t InputFile::Read(uint8_t* destination, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t got = read(fd_.get(), destination + done, length - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

std::optional<int64_t> FileLength(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<int64_t>(info.st_size);
}

std::string ExecutableDirectory() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "./";
  std::string path(buffer, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "./";
  return path.substr(0, slash + 1);
}

}  // namespace morva
