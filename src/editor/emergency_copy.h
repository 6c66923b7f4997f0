// The emergency copy: when the program is ended by a signal while the text is
// modified, the text goes to the file name with ".save" appended. The main line keeps
// a prepared record (path and text bytes) up to date, so that the signal handler needs
// nothing but open, write and close.
#pragma once

#include <csignal>
#include <cstddef>

namespace morva {

struct Frame;
struct EditorState;

struct EmergencyCopy {
  char path[4096]{};
  const unsigned char* text{nullptr};
  size_t length{0};
  volatile std::sig_atomic_t armed{0};  // 1 while the text is modified and the record valid
};

// Fills `copy` from the current document, disarming it while the fields change; it is
// left disarmed when the text is not modified or the path does not fit.
void PrepareEmergencyCopy(Frame& frame, const EditorState& state, EmergencyCopy& copy);
// Async-signal-safe: writes the prepared copy when armed. Returns 0 on success or when
// not armed, -1 when the file could not be written whole.
int WriteEmergencyCopyFromSignal(const EmergencyCopy& copy);

}  // namespace morva
