// The editor's one state record: where the text lies in the current SourceBuffer,
// the cursor and the marked block, the window geometry and redraw marks, and the
// loop's marks and counters. Positions are byte offsets into the current buffer's
// block (SourceBuffer::block), so they stay valid when the block is reallocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "editor/emergency_copy.h"
#include "frame/buffers.h"

namespace morva {

// Which of the two text buffers the editor works on.
enum class BufferId : uint8_t { kMain, kSide };

// The line end Enter and a paste insert: the one the document already uses.
enum class LineEnding : uint8_t { kCrLf, kLf };

// Where the cursor and the block stood, so that undo and redo can put them back.
struct EditPlace {
  size_t cursor{0};
  size_t block_start{0};
  size_t block_end{0};
  uint16_t line{1};
  uint16_t column{1};
  int screen_row{1};
  bool added_line_end{false};
};

// One change of the text: at `position`, the bytes `removed` were replaced by `inserted`.
struct TextChange {
  size_t position{0};
  std::string removed;
  std::string inserted;
};

// The changes of one command (or of one compound edit), undone and redone together.
struct EditStep {
  std::vector<TextChange> changes;
  EditPlace before;
  EditPlace after;
  bool typing{false};  // a typed character, which the next typed one may join
};

// The undo history: steps[0, done) can be undone, steps[done, size) redone.
struct UndoHistory {
  std::deque<EditStep> steps;
  size_t done{0};
  int depth{0};  // open BeginEditStep calls
  EditStep open;
  bool replaying{false};      // undo or redo is applying changes; nothing is recorded
  bool open_modified{false};  // the modified mark when the open step began
};

// What the file looked like on disk when it was loaded or last saved, so that a save
// can tell whether another program changed it in between.
struct DiskStamp {
  bool known{false};
  uint64_t device{0};
  uint64_t inode{0};
  int64_t size{0};
  int64_t modified_ns{0};
};

struct EditorState {
  // Text: offsets into the current buffer's block.
  BufferId current_buffer{BufferId::kMain};
  size_t text_start{kSourceTextStart};
  size_t text_end{kSourceTextStart};  // one past the last byte of text
  size_t cursor{kSourceTextStart};    // on the line's CR/LF when the column lies beyond it
  size_t block_start{kSourceTextStart};
  size_t block_end{kSourceTextStart};  // block is empty unless block_start < block_end
  uint16_t line{1};                    // from 1
  uint16_t column{1};                  // display column from 1 (1..80)
  uint16_t line_count{1};

  // View.
  int window_left{1};
  int window_top{2};
  int window_width{80};
  int window_height{23};
  int listing_width{11};  // 11, or 0 while the listing window is hidden
  int screen_row{1};      // row of the cursor's line inside the window, from 1
  int horizontal_scroll{1};
  int last_drawn_line{0};  // 0 forces the next redraw
  int last_drawn_scroll{0};
  bool show_control_characters{false};

  // Loop marks and counters.
  bool modified{false};
  bool text_changed{false};
  bool assembly_pending{false};
  bool insert_mode{true};  // insert, or overwrite
  bool autoindent{true};
  uint8_t idle_count{0};
  uint8_t tick_flags{0};  // 0xFF every second tick; bit 7 for the loop, bit 6 for the idle count
  uint16_t assembled_length{0};
  uint16_t files_loaded{0};
  uint16_t key{0};         // last KeyCode read, with the Ctrl addition
  uint8_t shift_state{0};  // shift state read with it
  int mouse_column{0};     // the cell of the mouse event read last (from 1)
  int mouse_row{0};

  // Timer of the idle scheduler: next tick boundary and the countdown from 2.
  uint32_t deadline_tick{0};
  int tick_countdown{2};
  // When the awaited memory dump was asked for (a flag tick abandons it only once it
  // had its time on the wire), and when the last step was taken.
  uint32_t dump_started_tick{0};
  uint32_t last_step_tick{0};
  int64_t last_step_ms{-1};
  bool stepped{false};
  // Idle refreshes of the memory panel go out every second slot.
  bool refresh_slot{false};

  // The document as a file: the line end it uses; whether the text's last byte is an
  // LF that was added so that the last line ends like the others (the file itself has
  // no line end there, and the LF is never written); the text as last loaded or saved,
  // which decides the modified mark; and the file's stamp on disk.
  LineEnding line_ending{LineEnding::kCrLf};
  bool added_line_end{false};
  std::vector<uint8_t> saved_text;
  DiskStamp disk_stamp;
  std::string document_name;  // the name the current text was loaded under ("" before any)
  UndoHistory undo;
  // Breakpoints of the MainBuffer's text, each anchored to a byte offset in its line:
  // edits before the anchor move it, so it follows its line; an edit that removes
  // the anchor together with a line end removes the breakpoint.
  std::vector<size_t> breakpoints;

  // When set, the loop keeps this record of the text current for the signal handler.
  EmergencyCopy* emergency_copy{nullptr};
};

}  // namespace morva
