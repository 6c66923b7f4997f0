// The pick-list window, with the clock running in its last inner row.
#include "files/pick_list_dialog.h"

#include "files/dialog_wait.h"
#include "files/file_list_panel.h"
#include "frame/key_codes.h"
#include "frame/palette.h"
#include "frame/screen.h"

namespace morva {

int PickListDialog(Frame& frame, int x, int y, const std::vector<std::string>& names,
                   std::string& chosen) {
  const int n = static_cast<int>(names.size());
  // Leaving here, before anything is saved or drawn, also guarantees that row 0 exists for the
  // first highlight.
  if (n == 0) return -1;
  VideoMemory& video = frame.video();
  const int right = x + kPickWindowColumns - 1;
  const int bottom = y + n + 3;
  // Two bytes for each cell of the window's n + 4 rows, y to y + n + 3: with 3 names, 2 * 16 * 7 =
  // 224 bytes.
  std::vector<uint8_t> saved(2 * kPickWindowColumns * static_cast<size_t>(n + 4));
  SaveRectangle(video, x, y, right, bottom, saved.data());
  const uint8_t saved_attribute = frame.text_attribute;
  const CursorShape saved_shape = video.cursor_shape;
  SetCursorShape(video, CursorShape::kNone);

  std::vector<uint8_t> box(saved.size());
  BuildBox(kPickWindowColumns - 1, n + 2, kBlueOnGrey, box.data());
  RestoreRectangle(video, x, y, right, bottom, box.data());
  const std::vector<std::string> shown = NamesForFields(names, kNameCells);
  for (int i = 0; i < n; ++i) {
    PutText(video, x + 2, y + 1 + i, kBlueOnGrey, shown[static_cast<size_t>(i)]);
  }
  // The clock is written in the window's own colours.
  frame.text_attribute = kBlueOnGrey;

  int current = 0;
  int result = -1;
  for (;;) {
    SetAttributes(video, x + 2, y + 1 + current, kNameCells, kGreyOnBlue);
    const uint16_t code =
        WaitForFileDialogKey(frame, [&] { ShowClock(frame, x + 5, y + n + 2); }).code;
    // At the first or last entry next stays equal to current, so the highlight stops there instead
    // of wrapping round.
    int next = current;
    if (code == key::kUp && current > 0) next = current - 1;
    if (code == key::kDown && current + 1 < n) next = current + 1;
    if (code == key::kEnter) {
      // Taken from names, not from shown, whose entries were prepared for the field's width.
      // Trailing blanks go, so a name of blanks alone comes back empty.
      chosen = names[static_cast<size_t>(current)];
      while (!chosen.empty() && chosen.back() == ' ') chosen.pop_back();
      result = n;
      break;
    }
    if (code == key::kEsc) break;
    if (next != current) {
      SetAttributes(video, x + 2, y + 1 + current, kNameCells, kBlueOnGrey);
      current = next;
    }
  }

  // Enter and Esc both leave the loop to here, so the covered screen, the attribute and the cursor
  // shape return either way.
  RestoreRectangle(video, x, y, right, bottom, saved.data());
  frame.text_attribute = saved_attribute;
  SetCursorShape(video, saved_shape);
  return result;
}

}  // namespace morva
