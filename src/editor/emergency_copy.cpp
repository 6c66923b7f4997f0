// The emergency copy of a modified text, written by the signal handler with nothing
// but open, write and close on a record the main line prepared.
#include "editor/emergency_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "editor/editor.h"

namespace morva {

void PrepareEmergencyCopy(Frame& frame, const EditorState& state, EmergencyCopy& copy) {
  copy.armed = 0;
  const std::string& name = frame.current_file_name;
  static constexpr char kSuffix[] = ".save";
  if (!state.modified || name.empty() || name.size() + sizeof(kSuffix) > sizeof(copy.path)) return;
  std::memcpy(copy.path, name.data(), name.size());
  std::memcpy(copy.path + name.size(), kSuffix, sizeof(kSuffix));
  const SourceBuffer& buffer = CurrentBuffer(frame, state);
  if (state.text_end <= state.text_start || state.text_end > buffer.block.size()) return;
  copy.text = buffer.data() + state.text_start;
  copy.length = state.text_end - state.text_start;
  copy.armed = 1;
}

int WriteEmergencyCopyFromSignal(const EmergencyCopy& copy) {
  if (!copy.armed) return 0;
  int saved_errno = errno;
  int result = -1;
  int fd = open(copy.path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    const unsigned char* p = copy.text;
    size_t left = copy.length;
    while (left > 0) {
      ssize_t written = write(fd, p, left);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;
      p += written;
      left -= static_cast<size_t>(written);
    }
    if (close(fd) == 0 && left == 0) result = 0;
  }
  errno = saved_errno;
  return result;
}

}  // namespace morva
