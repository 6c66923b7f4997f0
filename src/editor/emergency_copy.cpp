// The emergency copy of a modified text, written by a signal handler (or after a
// termination signal) with nothing but async-signal-safe calls on a record the main
// line prepared.
#include "editor/emergency_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "editor/editor.h"
#include "frame/messages.h"

namespace morva {
namespace {

constexpr char kSuffix[] = ".save";
// A file name longer than this is cut for the copy outside its own directory, so that
// the name with its suffix and number stays within the 255 bytes a directory allows.
constexpr size_t kLongestBaseName = 200;

// A bounded string builder on a caller's array, for signal context.
class PathBuilder {
 public:
  PathBuilder(char* buffer, size_t size) : buffer_(buffer), size_(size) { Clear(); }
  void Clear() {
    length_ = 0;
    buffer_[0] = '\0';
    overflow_ = false;
  }
  void Add(const char* text, size_t count) {
    if (length_ + count + 1 > size_) {
      overflow_ = true;
      return;
    }
    memcpy(buffer_ + length_, text, count);
    length_ += count;
    buffer_[length_] = '\0';
  }
  void Add(const char* text) { Add(text, strlen(text)); }
  void AddNumber(int number) {
    char digits[12];
    size_t count = 0;
    do {
      digits[sizeof digits - 1 - count++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number > 0 && count < sizeof digits);
    Add(digits + sizeof digits - count, count);
  }
  size_t length() const { return length_; }
  void Truncate(size_t length) {
    length_ = length;
    buffer_[length_] = '\0';
  }
  bool overflow() const { return overflow_; }
  const char* c_str() const { return buffer_; }

 private:
  char* buffer_;
  size_t size_;
  size_t length_{0};
  bool overflow_{false};
};

// Writes all of `length` bytes; false on any failure.
bool WriteAll(int fd, const unsigned char* bytes, size_t length) {
  while (length > 0) {
    ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

// Creates the directory and those above it that are missing, for the user alone.
void MakeDirectories(const char* directory) {
  char partial[sizeof(EmergencyCopy::state_directory)];
  size_t length = strlen(directory);
  if (length == 0 || length >= sizeof partial) return;
  memcpy(partial, directory, length + 1);
  for (size_t i = 1; i <= length; ++i) {
    if (partial[i] != '/' && partial[i] != '\0') continue;
    char kept = partial[i];
    partial[i] = '\0';
    mkdir(partial, 0700);
    partial[i] = kept;
  }
}

enum class Outcome { kWritten, kDirectoryRefused };

// Writes the text to `base` (the name with the suffix), or to base.1, base.2 ... when
// that is taken; never opens an existing name or follows a link. A file begun but not
// written whole is removed again.
Outcome WriteInto(PathBuilder& base, const EmergencyCopy& copy, mode_t mode) {
  const size_t base_length = base.length();
  for (int number = 0; number <= kEmergencyCopyNumberedNames; ++number) {
    base.Truncate(base_length);
    if (number > 0) {
      base.Add(".");
      base.AddNumber(number);
    }
    if (base.overflow()) return Outcome::kDirectoryRefused;
    int fd = open(base.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno == EINTR) {
      --number;
      continue;
    }
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return Outcome::kDirectoryRefused;
    // The mode asked for is narrowed by the umask; the document's own is what counts.
    fchmod(fd, mode);
    bool whole = WriteAll(fd, copy.text, copy.length) && fsync(fd) == 0;
    if (close(fd) != 0) whole = false;
    if (whole) return Outcome::kWritten;
    unlink(base.c_str());
    return Outcome::kDirectoryRefused;
  }
  return Outcome::kDirectoryRefused;
}

}  // namespace

void PrepareEmergencyCopy(Frame& frame, const EditorState& state, EmergencyCopy& copy) {
  copy.armed = 0;
  if (!copy.directories_known) {
    // $XDG_STATE_HOME counts only as an absolute path; its default is ~/.local/state.
    PathBuilder directory(copy.state_directory, sizeof copy.state_directory);
    const char* state_home = getenv("XDG_STATE_HOME");
    const char* home = getenv("HOME");
    if (state_home != nullptr && state_home[0] == '/') {
      directory.Add(state_home);
    } else if (home != nullptr && home[0] == '/') {
      directory.Add(home);
      directory.Add("/.local/state");
    }
    if (directory.length() > 0) directory.Add("/morva");
    if (directory.overflow()) directory.Clear();
    copy.directories_known = true;
  }
  copy.saved_notice = MessageText(Message::kEmergencyCopySaved, frame.language);
  copy.failed_notice = MessageText(Message::kEmergencyCopyFailed, frame.language);

  const std::string& name = frame.current_file_name;
  if (!state.modified || name.empty() || name.size() + 1 > sizeof(copy.path)) return;
  std::memcpy(copy.path, name.data(), name.size());
  copy.path[name.size()] = '\0';
  if (state.text_end < state.text_start) return;
  // The file's own bytes: the line end the loader added to an unended last line is not
  // part of it.
  const std::span<const uint8_t> text = FileText(frame, state);
  copy.text = text.data();
  copy.length = text.size();
  copy.armed = 1;
}

int WriteEmergencyCopyFromSignal(EmergencyCopy& copy) {
  copy.written_path[0] = '\0';
  if (!copy.armed) return 0;
  int saved_errno = errno;
  int result = -1;

  // The document's permissions, without set-id bits; the user's alone for a new file.
  mode_t mode = 0600;
  struct stat status;
  if (stat(copy.path, &status) == 0 && S_ISREG(status.st_mode)) mode = status.st_mode & 0777;

  const char* slash = strrchr(copy.path, '/');
  const char* base_name = slash != nullptr ? slash + 1 : copy.path;
  size_t base_length = strlen(base_name);
  if (base_length > kLongestBaseName) base_length = kLongestBaseName;

  PathBuilder path(copy.written_path, sizeof copy.written_path);
  path.Add(copy.path);
  path.Add(kSuffix);
  if (WriteInto(path, copy, mode) == Outcome::kWritten) {
    result = 0;
  } else {
    const char* directories[] = {copy.state_directory, copy.temporary_directory};
    for (const char* directory : directories) {
      if (directory[0] == '\0') continue;
      if (directory == copy.state_directory) MakeDirectories(directory);
      path.Clear();
      path.Add(directory);
      path.Add("/");
      path.Add(base_name, base_length);
      path.Add(kSuffix);
      // Outside the document's directory the copy is the user's alone.
      if (WriteInto(path, copy, mode & 0700) == Outcome::kWritten) {
        result = 0;
        break;
      }
    }
  }
  if (result != 0) copy.written_path[0] = '\0';
  errno = saved_errno;
  return result;
}

std::string EmergencyCopyNotice(const EmergencyCopy& copy, int write_result) {
  if (write_result != 0) return copy.failed_notice;
  if (copy.written_path[0] == '\0') return "";
  return std::string(copy.saved_notice) + " " + copy.written_path;
}

void WriteEmergencyCopyNoticeFromSignal(int fd, const EmergencyCopy& copy, int write_result) {
  const char* text = write_result != 0 ? copy.failed_notice : copy.saved_notice;
  if (write_result == 0 && copy.written_path[0] == '\0') return;
  bool ok = WriteAll(fd, reinterpret_cast<const unsigned char*>(text), strlen(text));
  if (ok && write_result == 0) {
    ok = WriteAll(fd, reinterpret_cast<const unsigned char*>(" "), 1) &&
         WriteAll(fd, reinterpret_cast<const unsigned char*>(copy.written_path),
                  strlen(copy.written_path));
  }
  if (ok) WriteAll(fd, reinterpret_cast<const unsigned char*>("\r\n"), 2);
}

}  // namespace morva
