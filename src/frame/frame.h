// The application frame: the program-wide values set at start, the buffers obtained
// once, and the platform services every subsystem reaches through it. One Frame is
// owned by the application object; tests build a fresh one on a fake console.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "frame/buffers.h"
#include "frame/messages.h"
#include "frame/palette.h"
#include "frame/screen_images.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace morva {

// The screen layout: the plain editor, or the assembler layout with the listing window
// and the register and memory panels.
enum class Layout : uint8_t { kEditor, kAssembler };

// The chip as the assembler layout knows it: not looked for yet, looked for and not
// found, or found: each assembly is then downloaded into its EEPROM and the panels
// show what it holds.
enum class TargetMode : uint8_t { kNotLinked, kAbsent, kPresent };

// What the keys and the idle time do.
enum class RunState : uint8_t {
  kEditing,     // the keys edit the text
  kSingleStep,  // one step is due
  kRunning,     // steps follow one another until a key or a breakpoint stops them
  kGoing,       // the program runs at full speed on the chip (Go)
};

// A 64-byte dump from the target for the memory panel.
enum class MemoryDump : uint8_t { kNone, kAwaited };

struct Frame {
  Frame(Console& console_in, Clock& clock_in) : console(console_in), clock(clock_in) {}

  Console& console;
  Clock& clock;
  VideoMemory& video() { return console.Video(); }

  bool InAssemblerLayout() const { return layout == Layout::kAssembler; }
  bool TargetPresent() const { return target_mode == TargetMode::kPresent; }
  // A single step is due or a run steps on.
  bool Stepping() const {
    return run_state == RunState::kSingleStep || run_state == RunState::kRunning;
  }
  bool DumpAwaited() const { return memory_dump == MemoryDump::kAwaited; }
  // Back to the plain editor: the chip is looked for again with the next assembler source.
  void EnterEditorLayout() {
    layout = Layout::kEditor;
    target_mode = TargetMode::kNotLinked;
  }

  uint8_t com_port{1};  // 0 = COM1, 1 = COM2
  std::string browser_pattern{"*.ass"};
  std::string current_file_name;         // the document being edited (whole name, any length)
  std::string program_path;              // directory of the running executable, with a trailing '/'
  uint8_t text_attribute{kWhiteOnBlue};  // attribute of formatted output
  // The language of the texts; the program sets it from the environment at start.
  Language language{Language::kGerman};

  SourceBuffer main_buffer;
  SourceBuffer side_buffer;
  WorkArea work_area;

  // Loop state that the editor, the target link and the debugger all touch.
  Layout layout{Layout::kEditor};
  TargetMode target_mode{TargetMode::kNotLinked};
  RunState run_state{RunState::kEditing};
  MemoryDump memory_dump{MemoryDump::kNone};
  bool notice_shown{false};  // a notice stands on the screen until the next key

  int limit_beep_count{0};
  int clock_last_seconds{0};

  // The editor menu line with the current file name in its title field.
  ScreenImage editor_menu_line = EditorMenuLineImage();

  // Closes the serial port on the way out; the target link registers it once the port
  // is open, and the fatal exit calls it (nothing happens while it is empty).
  std::function<void()> release_serial_port;

  // The cell under the text cursor and the one to its right, saved by the editor loop
  // before each keyboard poll so that a break can put them back.
  struct SavedCursorCells {
    int column{1};
    int row{1};
    uint16_t cells[2]{};
    bool valid{false};
  } saved_cursor_cells;
};

}  // namespace morva
