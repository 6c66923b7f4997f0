// The help viewer: F1 opens a window on HELPFILE.H11 at the topic of the word under the
// cursor. The help file is plain text; a topic starts at a line that begins with the
// topic word in capitals, and a line beginning with "HELP_FILE" is the general topic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_state.h"
#include "frame/frame.h"

namespace morva {

constexpr char kHelpFileName[] = "HELPFILE.H11";
// The help text and its terminating zero must fit one 64 KB block.
constexpr size_t kHelpTextMax = 65533;
constexpr size_t kHelpKeyMax = 15;
constexpr int kHelpTextRows = 12;  // help lines the window shows at a time

// Texts the help window shows (kept together so that they can move into a table).
inline constexpr char kHelpMissingMessage[] = "HELPFILE.H11 NOT FOUND. LOOKED FOR:";
inline constexpr char kHelpAnyKeyCaption[] = " ANY KEY ";
inline constexpr char kHelpTopicCaption[] = "TOPIC: ";

// The help text, read by the first successful F1 and kept until the program ends.
struct HelpState {
  bool loaded{false};
  std::vector<uint8_t> text;  // the file's bytes and one zero byte
  std::string path;           // the file the text came from, shown in the window
};

// Opens the help window at the topic of the word under the cursor. Up and Down scroll
// by a line, PgUp and PgDn by a window, Home and End go to the first and the last
// window; scrolling stops where the last line is on the window's last row. Typing the
// first letters of a topic goes to it. Returns 0 after the window was shown and closed,
// 1 when neither the topic nor "HELP_FILE" was found ("NOT FOUND" is written at
// (60, 24)), -1 when the help file cannot be opened (a box lists where it was looked
// for, until a key), -2 when it is too large to be held.
int HelpViewer(Frame& frame, const EditorState& state, HelpState& help);
// The same window at the topic `topic` (a topic word in capitals, such as "PC"), or at
// the general topic when the help file has none of that name; the same results.
int HelpViewerAtTopic(Frame& frame, const EditorState& state, HelpState& help,
                      std::string_view topic);

// Returns the places where the help file is looked for, in order: beside the program,
// then the installed data directory.
std::vector<std::string> HelpFileCandidates(const Frame& frame);

// Reads the help file into `help` unless it is already there; returns 0, -1 (no file
// could be opened) or -2 (too large).
int LoadHelpText(const Frame& frame, HelpState& help);

// Returns the topic key for the word at `position` of `text`: an LF and up to 15
// characters of the word, a to z in capitals. The word is the run of characters above
// 0x20 around the position, or the one starting right after it.
std::string HelpTopicKey(const uint8_t* text, size_t position);

// Returns the number of the help-text line where the key's topic begins (the line after
// the key's LF), or 0 when the key does not occur.
int FindHelpTopicLine(const std::vector<uint8_t>& help_text, std::string_view key);

}  // namespace morva
