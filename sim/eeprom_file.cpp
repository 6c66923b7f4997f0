// EEPROM persistence. The file is read only when it is a regular file of the part's
// size (a directory, a device or a FIFO is refused instead of read for ever); it is
// written through a temporary made with mkstemp beside the file and renamed over it.
// A --eeprom path that is a symlink keeps being one: the file it points at is written.
#include "eeprom_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace morva::sim {
namespace {

// Links followed before a --eeprom path counts as a loop.
constexpr int kMaxLinks = 16;

// The file a path names once its symlinks are followed (even when that file does not
// exist yet); false with a message when the links go round.
bool FollowLinks(const std::string& path, std::string& target, std::string& error) {
  std::filesystem::path current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    std::error_code code;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, code))) {
      target = current.string();
      return true;
    }
    std::filesystem::path next = std::filesystem::read_symlink(current, code);
    if (code) break;
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  error = "cannot write " + path + ": too many symbolic links";
  return false;
}

// Writes all bytes; false on any error.
bool WriteAll(int fd, const uint8_t* bytes, size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

// Loads the array and CONFIG cell; false with a message on a bad file, true if absent.
bool LoadEepromFile(const std::string& path, Eeprom& eeprom, bool& found, std::string& error) {
  found = false;
  // Not blocking: a FIFO opens at once and is then refused like every other non-file.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat status {};
  const size_t expected = eeprom.Size() + 1;
  std::vector<uint8_t> bytes(expected);
  bool ok = false;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    error = path + ": not a regular file (--eeprom needs a file of " + std::to_string(expected) +
            " bytes, or a name that does not exist yet)";
  } else if (static_cast<uint64_t>(status.st_size) != expected) {
    error = path + ": expected " + std::to_string(expected) +
            " bytes (EEPROM and CONFIG) for this part, found " + std::to_string(status.st_size);
  } else {
    size_t done = 0;
    while (done < expected) {
      const ssize_t count = read(fd, bytes.data() + done, expected - done);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      done += static_cast<size_t>(count);
    }
    ok = done == expected;
    if (!ok) error = "cannot read " + path + ": shorter than it was a moment ago";
  }
  close(fd);
  if (!ok) return false;
  std::copy(bytes.begin(), bytes.end() - 1, eeprom.cells().begin());
  eeprom.set_config_cell(bytes.back());
  found = true;
  return true;
}

// Writes the array and CONFIG cell atomically; false with a message on failure.
bool SaveEepromFile(const std::string& path, const Eeprom& eeprom, std::string& error) {
  std::string target;
  if (!FollowLinks(path, target, error)) return false;
  struct stat existing {};
  mode_t mode = 0644;
  if (stat(target.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode)) {
      error = "cannot write " + path + ": not a regular file";
      return false;
    }
    mode = existing.st_mode & 07777;
  }
  const std::filesystem::path target_path(target);
  std::string temporary =
      (target_path.parent_path() / ("." + target_path.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot write beside " + target + ": " + std::strerror(errno);
    return false;
  }
  std::vector<uint8_t> bytes(eeprom.cells().begin(), eeprom.cells().begin() + eeprom.Size());
  bytes.push_back(eeprom.config_cell());
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) && fchmod(fd, mode) == 0;
  if (close(fd) != 0) ok = false;
  if (!ok) {
    error = "cannot write " + temporary + ": " + std::strerror(errno);
    unlink(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    error = "cannot replace " + target + ": " + std::strerror(errno);
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace morva::sim
