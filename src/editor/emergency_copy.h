// The emergency copy: when the program is ended by a signal while the text is
// modified, the text goes to a new file beside the document, named after it with
// ".save" appended (".save.1", ".save.2" ... when that name is taken), created with the
// document's permissions and never over an existing file or through a link. Where that
// directory takes no file (gone, read-only, full, the name too long) the copy goes to
// $XDG_STATE_HOME/morva (~/.local/state/morva), then to /tmp, readable by the user
// alone. The main line keeps a prepared record (names, text bytes, notices) up to date,
// so that a signal handler needs nothing but stat, mkdir, open, write and close.
#pragma once

#include <csignal>
#include <cstddef>
#include <string>

namespace morva {

struct Frame;
struct EditorState;

// How many numbered names (NAME.save.1 ...) are tried in one directory.
constexpr int kEmergencyCopyNumberedNames = 99;

struct EmergencyCopy {
  char path[4096]{};  // the document's file name, as it was opened
  // The directories tried after the document's own; empty when unknown.
  char state_directory[4096]{};
  char temporary_directory[64]{"/tmp"};
  bool directories_known{false};
  const unsigned char* text{nullptr};
  size_t length{0};
  // The two notices in the user's language: the start of "text saved in PATH", and
  // "could not be saved".
  const char* saved_notice{""};
  const char* failed_notice{""};
  volatile std::sig_atomic_t armed{0};  // 1 while the text is modified and the record valid
  // Where the last write put the copy ("" when none was written).
  char written_path[4096 + 128]{};
};

// Fills `copy` from the current document, disarming it while the fields change; it is
// left disarmed when the text is not modified or the name does not fit.
void PrepareEmergencyCopy(Frame& frame, const EditorState& state, EmergencyCopy& copy);
// Async-signal-safe: writes the prepared copy when armed, into the first place above
// that takes it whole, and records that place in `written_path`. Returns 0 on success
// or when not armed, -1 when the text could be written nowhere.
int WriteEmergencyCopyFromSignal(EmergencyCopy& copy);
// The line that tells the user where the text went after the copy was written (empty
// when none had to be written).
std::string EmergencyCopyNotice(const EmergencyCopy& copy, int write_result);
// Async-signal-safe: writes that line, with a line end, to `fd`.
void WriteEmergencyCopyNoticeFromSignal(int fd, const EmergencyCopy& copy, int write_result);

}  // namespace morva
