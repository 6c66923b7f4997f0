// The file keys of the editor (F3, Shift-F3, Alt-F3, F5) and the files menu (Alt-F).
// Each says what it did (FileKeyResult): a file chosen to open, a command carried out,
// or nothing.
#pragma once

#include <cstdint>

#include "editor/editor_hooks.h"
#include "editor/editor_state.h"
#include "files/external_tools.h"
#include "frame/frame.h"

namespace morva {

inline constexpr char kNewFileName[] = "DATEI1.ASS";

// Acts on a file key: the browser for F3 and Shift-F3, the pick list for Alt-F3, the
// DOS shell for F5 (kCommandDone); any other key does nothing (kNothingDone). A chosen
// file first offers to save a modified document, then becomes the current file name
// (kFileOpened); Esc in the save question keeps the document (kNothingDone).
FileKeyResult FileKeyHandler(Frame& frame, EditorState& state, const ProgramRunner& runner,
                             uint16_t key_code);

// Offers to save a modified document before it is left (verify mode). Returns true when
// it may be left: saved, declined with N, not modified, or empty; false after Esc or
// when the text could not be written.
bool LeaveModifiedDocument(Frame& frame, EditorState& state);

// Runs the files menu at (1, 2) until a command closes it; returns its result code.
// EXIT ends the program through the fatal exit unless the save question is cancelled.
FileKeyResult FilesMenu(Frame& frame, EditorState& state, const ProgramRunner& runner);

}  // namespace morva
