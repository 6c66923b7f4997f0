// Loading whole files into the text buffers and saving them back byte for byte, the
// save boxes, the file-name field, and the emergency copy written when the program is
// ended with a modified text.
#pragma once

#include <string>

#include "editor/editor.h"
#include "editor/emergency_copy.h"
#include "files/pick_list.h"
#include "frame/frame.h"

namespace morva {

constexpr size_t kLoadLengthMax = kTextLengthMax;
constexpr size_t kLoadSpare = 5000;          // room added to a buffer replaced for a long file
constexpr int kFileNameFieldLength = 12;     // cells of the Save with Name field
constexpr size_t kFileNameLengthMax = 4095;  // bytes of a name typed there

// Loads the named file into the MainBuffer (names holding ".ASS" or ".CT") or the
// SideBuffer, records it in the pick list, and sets text start, text end and cursor;
// line, screen row and column are 1 for a new entry or restored for a known one.
// kFailed leaves an empty text (a missing file: a new document under its name). A
// last line without a line end gets an added LF that a save never writes; the text is
// remembered as the file's, for the modified mark.
LoadResult LoadFile(Frame& frame, EditorState& state, const std::string& name);

// Why the named file cannot be opened (a directory, a device or pipe, unreadable, over
// kLoadLengthMax bytes), as a notice text; "" when it can, or when there is no such file.
std::string LoadRefusal(const std::string& name);

// Saves the text under the current file name: kPlain shows "FILE SAVED" when written,
// kVerify asks first (N gives kSaved without writing, Esc kCancelled), kAskName asks for
// a new name first and whether to replace another existing file. A file that another
// program changed since it was loaded or saved is written only when the user says so
// (kCancelled otherwise). kNotSaved when the file could not be written; a failed write
// is reported on screen until a key is pressed. An empty text writes an empty file.
SaveResult SaveFile(Frame& frame, EditorState& state, SaveMode mode);

// Lets the user edit a name in the field of `cells` cells at (column, row), starting
// from `destination`; any name a file may have (blanks and long names included, the
// field scrolls). Returns its length in bytes (0 for an empty field) with the name in
// `destination`, or -1 on Esc with `destination` unchanged.
int AskFileName(Frame& frame, int column, int row, int cells, std::string& destination);

// Writes the emergency copy of the text when it is modified (see emergency_copy.h for
// where it goes). Returns true when written (or nothing needed writing); `notice`, when
// given, receives the line that tells the user where the text is (empty when nothing
// was written).
bool WriteEmergencyCopy(Frame& frame, const EditorState& state, std::string* notice = nullptr);

}  // namespace morva
