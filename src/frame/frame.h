// The application frame: the program-wide values set at start, the buffers obtained
// once, and the platform services every subsystem reaches through it. One Frame is
// owned by the application object; tests build a fresh one on a fake console.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "frame/buffers.h"
#include "frame/messages.h"
#include "frame/screen_images.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace morva {

// ModeFlags bits.
constexpr uint8_t kModeAssembler = 0x01;
constexpr uint8_t kModeDownload = 0x02;
constexpr uint8_t kModeTarget = 0x04;
constexpr uint8_t kModeNoTarget = 0x80;

// RunState values.
constexpr uint8_t kRunEditing = 0;
constexpr uint8_t kRunSingleStep = 1;
constexpr uint8_t kRunRunning = 2;
constexpr uint8_t kRunGoing = 3;  // the program runs at full speed on the chip (Go)

struct Frame {
  Frame(Console& console_in, Clock& clock_in) : console(console_in), clock(clock_in) {}

  Console& console;
  Clock& clock;
  VideoMemory& video() { return console.Video(); }

  uint8_t com_port{1};  // 0 = COM1, 1 = COM2
  std::string browser_pattern{"*.ass"};
  std::string current_file_name;  // the document being edited (whole name, any length)
  std::string program_path;       // directory of the running executable, with a trailing '/'
  uint8_t text_attribute{0x1F};   // attribute of formatted output
  // The language of the texts; the program sets it from the environment at start.
  Language language{Language::kGerman};

  SourceBuffer main_buffer;
  SourceBuffer side_buffer;
  WorkArea work_area;

  // Loop state that the editor, the target link and the debugger all touch.
  uint8_t mode_flags{0};
  uint8_t run_state{kRunEditing};
  uint8_t memory_dump_state{0};  // 1 while a 64-byte dump from the target is awaited
  bool notice_shown{false};      // a notice stands on the screen until the next key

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
