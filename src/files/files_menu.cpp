// The files menu: eight items, a highlight moved with Up and Down, hot letters, and a
// one-tick debounce after every handled key so that a held key does not race on.
#include <array>

#include "files/file_keys.h"
#include "files/load_save.h"
#include "files/open_file_browser.h"
#include "frame/fatal_exit.h"
#include "frame/key_codes.h"
#include "frame/palette.h"
#include "frame/screen.h"
#include "frame/screen_images.h"

namespace morva {
namespace {

constexpr int kMenuLeft = 1;
constexpr int kMenuTop = 2;
constexpr int kMenuRight = 19;
constexpr int kMenuBottom = 11;
constexpr int kFirstItemRow = 3;
constexpr int kHighlightLeft = 2;
constexpr int kHighlightCells = 17;

enum class Item { kLoad, kPickList, kNew, kSave, kSaveWithName, kDirectory, kDosSystem, kExit };
constexpr int kItemCount = 8;

// The item a key selects directly, or -1.
int ItemOfKey(uint16_t code) {
  switch (code) {
    case 'L':
    case 'l':
    case key::kF3:
      return static_cast<int>(Item::kLoad);
    case 'P':
    case 'p':
    case key::kAltF3:
      return static_cast<int>(Item::kPickList);
    case 'N':
    case 'n':
      return static_cast<int>(Item::kNew);
    case 'S':
    case 's':
    case key::kF2:
      return static_cast<int>(Item::kSave);
    case 'U':
    case 'u':
      return static_cast<int>(Item::kSaveWithName);
    case 'D':
    case 'd':
      return static_cast<int>(Item::kDirectory);
    case 'O':
    case 'o':
      return static_cast<int>(Item::kDosSystem);
    case 'E':
    case 'e':
    case key::kAltX:
      return static_cast<int>(Item::kExit);
    default:
      return -1;
  }
}

// Carries out an item; returns the menu's result (kNothingDone keeps the menu open).
FileKeyResult RunItem(Frame& frame, EditorState& state, const ProgramRunner& runner, Item item,
                      const uint8_t* saved_cells) {
  switch (item) {
    case Item::kLoad:
      return FileKeyHandler(frame, state, runner, key::kShiftF3);
    case Item::kPickList:
      return FileKeyHandler(frame, state, runner, key::kAltF3);
    case Item::kNew:
      if (!LeaveModifiedDocument(frame, state)) return FileKeyResult::kNothingDone;
      frame.current_file_name = kNewFileName;
      return FileKeyResult::kFileOpened;
    case Item::kSave:
      SaveFile(frame, state, SaveMode::kPlain);
      return FileKeyResult::kCommandDone;
    case Item::kSaveWithName:
      SaveFile(frame, state, SaveMode::kAskName);
      return FileKeyResult::kCommandDone;
    case Item::kDirectory: {
      // The browser on every file of the directory, whatever its extension; the
      // pattern of the file keys stays as it was.
      const std::string kept_pattern = frame.browser_pattern;
      frame.browser_pattern = kAllFilesPattern;
      const FileKeyResult result = FileKeyHandler(frame, state, runner, key::kShiftF3);
      frame.browser_pattern = kept_pattern;
      return result;
    }
    case Item::kDosSystem:
      RestoreRectangle(frame.video(), kMenuLeft, kMenuTop, kMenuRight, kMenuBottom, saved_cells);
      FileKeyHandler(frame, state, runner, key::kF5);
      return FileKeyResult::kCommandDone;
    case Item::kExit:
      // A save that was cancelled or failed keeps the program, and the text, open.
      if (state.modified && SaveFile(frame, state, SaveMode::kVerify) != SaveResult::kSaved) {
        return FileKeyResult::kCommandDone;
      }
      NormalExit(frame);
  }
  return FileKeyResult::kNothingDone;
}

// Throws away every key that arrives until the clock has moved one tick past `tick`.
void DiscardKeysUntilNextTick(Frame& frame, uint32_t tick) {
  while (frame.clock.Ticks() <= tick) {
    if (frame.console.KeyWaiting()) {
      frame.console.ReadKey();
      continue;
    }
    frame.console.WaitUntil(Clock::TickStartMilliseconds(tick + 1));
  }
}

}  // namespace

FileKeyResult FilesMenu(Frame& frame, EditorState& state, const ProgramRunner& runner) {
  VideoMemory& video = frame.video();
  std::array<uint8_t, 2 * (kMenuRight - kMenuLeft + 1) * (kMenuBottom - kMenuTop + 1)> saved{};
  SaveRectangle(video, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom, saved.data());
  SetCursorShape(video, CursorShape::kNone);

  int current = static_cast<int>(Item::kLoad);
  FileKeyResult result = FileKeyResult::kNothingDone;
  for (;;) {
    DrawImage(video, FilesMenuImage(), kMenuLeft, kMenuTop);
    SetAttributes(video, kHighlightLeft, kFirstItemRow + current, kHighlightCells, kWhiteOnBlack);
    while (!frame.console.KeyWaiting()) {
      frame.console.WaitUntil(Clock::TickStartMilliseconds(frame.clock.Ticks() + 1));
    }
    const uint16_t code = frame.console.ReadKey().code;
    const uint32_t key_tick = frame.clock.Ticks();
    if (code == key::kEsc) break;
    if (code == key::kUp) current = (current + kItemCount - 1) % kItemCount;
    if (code == key::kDown) current = (current + 1) % kItemCount;
    int item = ItemOfKey(code);
    if (code == key::kEnter) item = current;
    if (item >= 0) {
      result = RunItem(frame, state, runner, static_cast<Item>(item), saved.data());
      if (result != FileKeyResult::kNothingDone) break;
    }
    DiscardKeysUntilNextTick(frame, key_tick);
  }

  RestoreRectangle(video, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom, saved.data());
  SetCursorShape(video, CursorShape::kNormal);
  return result;
}

}  // namespace morva
