// The file keys: the browser and the pick list choose a name, which replaces the
// current file name once a modified document has been offered for saving.
#include "files/file_keys.h"

#include "files/load_save.h"
#include "files/open_file_browser.h"
#include "files/pick_list.h"
#include "files/pick_list_dialog.h"
#include "frame/key_codes.h"

namespace morva {
namespace {

constexpr int kBrowserLeft = 5;
constexpr int kBrowserTop = 3;
constexpr int kPickListLeft = 10;
constexpr int kPickListTop = 3;

// Makes the chosen name the current file name, offering to save a modified document
// first. Esc in that question, or a save that could not be written, keeps the document
// (nothing done), so that no typed text is lost by the change of file.
FileKeyResult OpenChosen(Frame& frame, EditorState& state, const std::string& chosen) {
  if (!LeaveModifiedDocument(frame, state)) return FileKeyResult::kNothingDone;
  frame.current_file_name = chosen;
  return FileKeyResult::kFileOpened;
}

}  // namespace

bool LeaveModifiedDocument(Frame& frame, EditorState& state) {
  if (!state.modified) return true;
  const SaveResult result = SaveFile(frame, state, SaveMode::kVerify);
  if (result == SaveResult::kCancelled) return false;
  // A text that was not written stays.
  return result == SaveResult::kSaved;
}

FileKeyResult FileKeyHandler(Frame& frame, EditorState& state, const ProgramRunner& runner,
                             uint16_t key_code) {
  std::string chosen;
  if (key_code == key::kF3 || key_code == key::kShiftF3 || key_code == key::kAltF3) {
    ListCurrentDocument(frame.work_area, frame.current_file_name);
  }
  switch (key_code) {
    case key::kF3:
    case key::kShiftF3:
      if (OpenFileBrowser(frame, kBrowserLeft, kBrowserTop, frame.browser_pattern, chosen) < 0) {
        return FileKeyResult::kNothingDone;
      }
      return OpenChosen(frame, state, chosen);
    case key::kAltF3:
      if (PickListDialog(frame, kPickListLeft, kPickListTop, PickListNames(frame.work_area),
                         chosen) < 0) {
        return FileKeyResult::kNothingDone;
      }
      return OpenChosen(frame, state, chosen);
    case key::kF5:
      DosShell(frame, runner);
      return FileKeyResult::kCommandDone;
    default:
      return FileKeyResult::kNothingDone;
  }
}

}  // namespace morva
