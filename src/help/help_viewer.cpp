// The help window: the help text is read once, the topic is found by its key, and the
// window scrolls line by line through the whole text until Esc.
#include "help/help_viewer.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "editor/editor.h"
#include "frame/key_codes.h"
#include "frame/palette.h"
#include "frame/screen.h"
#include "help/dialog_keys.h"
#include "platform/cp437.h"

#ifndef MORVA_HELP_DATADIR
#define MORVA_HELP_DATADIR "/usr/local/share/morva"
#endif

namespace morva {
namespace {

constexpr int kWindowLeft = 12;
constexpr int kWindowTop = 5;
constexpr int kWindowRight = 70;
constexpr int kWindowBottom = 18;
constexpr int kWindowColumns = kWindowRight - kWindowLeft + 1;  // 59
constexpr int kWindowRows = kWindowBottom - kWindowTop + 1;     // 14
constexpr int kTextLeft = 13;
constexpr int kTextTop = 6;
constexpr int kTextRows = kHelpTextRows;
constexpr int kTextColumns = 56;
constexpr int kCaptionColumn = 17;
constexpr int kLineNumberColumn = 52;
// The path may fill the bottom border up to the line number, less one blank.
constexpr size_t kPathCells = kLineNumberColumn - kCaptionColumn - 1;
constexpr char kGeneralTopicKey[] = "\nHELP_FILE";
constexpr int kTopicCaptionColumn = 30;
constexpr size_t kTopicCaptionCells = kWindowRight - 2 - kTopicCaptionColumn;

struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};

// The path as the bottom border shows it: whole when it fits, else its end after "...".
std::string ShownPath(const std::string& path) {
  const std::string shown = NameForScreen(path);
  if (shown.size() <= kPathCells) return shown;
  return "..." + shown.substr(shown.size() - (kPathCells - 3));
}

// Returns the number of the help text's last line.
int LastLine(const std::vector<uint8_t>& text) {
  const size_t length = text.empty() ? 0 : text.size() - 1;  // without the zero byte
  if (length == 0) return 1;
  return 1 + static_cast<int>(
                 std::count(text.begin(), text.begin() + static_cast<long>(length - 1), '\n'));
}

// Draws the frame's bottom border again with the path and the line number over it.
void DrawBottomBorder(Frame& frame, const std::vector<uint8_t>& box, const HelpState& help,
                      int first_line) {
  VideoMemory& video = frame.video();
  const uint8_t* bottom_row = box.data() + 2 * kWindowColumns * (kWindowRows - 1);
  RestoreRectangle(video, kWindowLeft, kWindowBottom, kWindowRight, kWindowBottom, bottom_row);
  PutText(video, kCaptionColumn, kWindowBottom, kBlueOnGrey, ShownPath(help.path));
  PutFormatted(video, kLineNumberColumn, kWindowBottom, kBlueOnGrey, "LINE: %d", first_line);
}

// Draws the top border again with "ESC = EXIT" and, while a topic is being typed, its
// letters.
void DrawTopBorder(Frame& frame, const std::vector<uint8_t>& box, const std::string& typed) {
  VideoMemory& video = frame.video();
  RestoreRectangle(video, kWindowLeft, kWindowTop, kWindowRight, kWindowTop, box.data());
  PutText(video, kCaptionColumn, kWindowTop, kBlueOnGrey, "ESC = EXIT");
  if (!typed.empty()) {
    PutText(video, kTopicCaptionColumn, kWindowTop, kBlueOnGrey,
            (std::string(kHelpTopicCaption) + typed + " ").substr(0, kTopicCaptionCells));
  }
}

// Lists where the help file was looked for, in a box where the help window stands,
// until a key.
void ShowMissingHelpFile(Frame& frame) {
  VideoMemory& video = frame.video();
  const std::vector<std::string> candidates = HelpFileCandidates(frame);
  const int rows = static_cast<int>(candidates.size()) + 3;
  const int bottom = kWindowTop + rows - 1;
  std::vector<uint8_t> saved(2 * static_cast<size_t>(kWindowColumns * rows));
  SaveRectangle(video, kWindowLeft, kWindowTop, kWindowRight, bottom, saved.data());
  std::vector<uint8_t> box(saved.size());
  BuildBox(kWindowColumns - 1, rows - 2, kBlackOnGrey, box.data());
  RestoreRectangle(video, kWindowLeft, kWindowTop, kWindowRight, bottom, box.data());
  PutText(video, kTextLeft + 1, kWindowTop + 1, kBlackOnGrey, kHelpMissingMessage);
  for (size_t i = 0; i < candidates.size(); ++i) {
    std::string shown = NameForScreen(candidates[i]);
    const size_t room = kTextColumns - 3;
    if (shown.size() > room) shown = "..." + shown.substr(shown.size() - (room - 3));
    PutText(video, kTextLeft + 3, kWindowTop + 2 + static_cast<int>(i), kBlackOnGrey, shown);
  }
  PutText(video, kCaptionColumn, bottom, kBlueOnGrey, kHelpAnyKeyCaption);
  const CursorShape shape = video.cursor_shape;
  SetCursorShape(video, CursorShape::kNone);
  WaitForDialogKey(frame);
  SetCursorShape(video, shape);
  RestoreRectangle(video, kWindowLeft, kWindowTop, kWindowRight, bottom, saved.data());
}

}  // namespace

std::vector<std::string> HelpFileCandidates(const Frame& frame) {
  std::vector<std::string> candidates;
  std::string beside = frame.program_path;
  if (!beside.empty() && beside.back() != '/') beside.push_back('/');
  candidates.push_back(beside + kHelpFileName);
  // An installed tree moved elsewhere as a whole: <prefix>/bin/morva, <prefix>/share/morva.
  if (!beside.empty()) candidates.push_back(beside + "../share/morva/" + kHelpFileName);
  candidates.push_back(std::string(MORVA_HELP_DATADIR) + "/" + kHelpFileName);
  return candidates;
}

int LoadHelpText(const Frame& frame, HelpState& help) {
  if (help.loaded) return 0;
  for (const std::string& path : HelpFileCandidates(frame)) {
    std::unique_ptr<FILE, FileCloser> file(fopen(path.c_str(), "rb"));
    if (!file) continue;
    if (fseek(file.get(), 0, SEEK_END) != 0) return -1;
    const long length = ftell(file.get());
    if (length < 0) return -1;
    if (static_cast<size_t>(length) > kHelpTextMax) return -2;
    rewind(file.get());
    std::vector<uint8_t> text(static_cast<size_t>(length) + 1, 0);
    const size_t got = fread(text.data(), 1, static_cast<size_t>(length), file.get());
    text.resize(got + 1);
    text[got] = 0;
    help.text = std::move(text);
    help.path = path;
    help.loaded = true;
    return 0;
  }
  return -1;
}

std::string HelpTopicKey(const uint8_t* text, size_t position) {
  size_t start = position;
  while (start > 0 && text[start] > 0x20) --start;
  if (text[start] <= 0x20) ++start;
  std::string key = "\n";
  for (size_t p = start; text[p] > 0x20 && key.size() <= kHelpKeyMax; ++p) {
    const uint8_t c = text[p];
    key.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
  }
  return key;
}

int FindHelpTopicLine(const std::vector<uint8_t>& help_text, std::string_view key) {
  const auto end = help_text.empty() ? help_text.end() : help_text.end() - 1;
  const auto hit = std::search(help_text.begin(), end, key.begin(), key.end(),
                               [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
  if (hit == end || key.empty()) return 0;
  return 2 + static_cast<int>(std::count(help_text.begin(), hit, '\n'));
}

namespace {

// The window at the topic of `key` (an LF and the topic's first characters).
int ShowHelpWindow(Frame& frame, const EditorState& state, HelpState& help, const std::string& key);

}  // namespace

int HelpViewer(Frame& frame, const EditorState& state, HelpState& help) {
  if (int loaded = LoadHelpText(frame, help); loaded != 0) {
    if (loaded == -1) ShowMissingHelpFile(frame);
    return loaded;
  }
  const uint8_t* text = CurrentBuffer(frame, state).data();
  return ShowHelpWindow(frame, state, help, HelpTopicKey(text, state.cursor));
}

int HelpViewerAtTopic(Frame& frame, const EditorState& state, HelpState& help,
                      std::string_view topic) {
  if (int loaded = LoadHelpText(frame, help); loaded != 0) {
    if (loaded == -1) ShowMissingHelpFile(frame);
    return loaded;
  }
  // The topic's line is its name and a blank, so that "SP" does not open "SPEICHER".
  return ShowHelpWindow(frame, state, help, "\n" + std::string(topic) + " ");
}

namespace {

int ShowHelpWindow(Frame& frame, const EditorState& state, HelpState& help,
                   const std::string& key) {
  int first_line = FindHelpTopicLine(help.text, key);
  if (first_line == 0) first_line = FindHelpTopicLine(help.text, kGeneralTopicKey);
  VideoMemory& video = frame.video();
  if (first_line == 0) {
    PutText(video, 60, 24, frame.text_attribute, MessageText(Message::kNotFound, frame.language));
    return 1;
  }

  SetCursorShape(video, CursorShape::kNone);
  uint8_t* save_area = frame.work_area.ScreenSaveArea();
  SaveRectangle(video, kWindowLeft, kWindowTop, kWindowRight, kWindowBottom, save_area);
  std::vector<uint8_t> box(2 * kWindowColumns * kWindowRows);
  BuildBox(kWindowColumns - 1, kWindowRows - 2, kBlackOnGrey, box.data());
  RestoreRectangle(video, kWindowLeft, kWindowTop, kWindowRight, kWindowBottom, box.data());
  PutText(video, kCaptionColumn, kWindowTop, kBlueOnGrey, "ESC = EXIT");

  // The help text starts at its first column whatever the editor's own window shows.
  EditorState view = state;
  view.horizontal_scroll = 1;
  const uint8_t saved_attribute = frame.text_attribute;
  // The last window shows the help text's last line on its last row.
  const int last_first_line = std::max(1, LastLine(help.text) - kTextRows + 1);
  std::string typed;  // the letters of a topic typed so far
  for (;;) {
    frame.text_attribute = kBlackOnGrey;
    DrawWindow(frame, view, kTextLeft, kTextTop, kTextRows, kTextColumns, first_line,
               std::span<const uint8_t>(help.text), nullptr);
    DrawTopBorder(frame, box, typed);
    DrawBottomBorder(frame, box, help, first_line);
    const uint16_t code = WaitForDialogKey(frame).code;
    if (code == key::kEsc) break;
    if (code > ' ' && code < 0x7F) {
      // A topic by its first letters: the first line beginning with them.
      const char letter = static_cast<char>(code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code);
      const int line = FindHelpTopicLine(help.text, "\n" + typed + letter);
      if (line == 0) {
        LimitBeep(frame);
      } else {
        typed.push_back(letter);
        first_line = line;
      }
      continue;
    }
    if (code == key::kBackspace) {
      if (!typed.empty()) typed.pop_back();
      if (!typed.empty()) first_line = FindHelpTopicLine(help.text, "\n" + typed);
      continue;
    }
    typed.clear();
    int wanted = first_line;
    switch (code) {
      case key::kUp:
        wanted = first_line - 1;
        break;
      case key::kDown:
        wanted = first_line + 1;
        break;
      case key::kPgUp:
        wanted = first_line - kTextRows;
        break;
      case key::kPgDn:
        wanted = first_line + kTextRows;
        break;
      case key::kHome:
        wanted = 1;
        break;
      case key::kEnd:
        wanted = last_first_line;
        break;
      default:
        break;
    }
    // Moving on never passes the last window; a topic near the end shown at the top
    // stays where it is until the user moves back.
    if (wanted > first_line) wanted = std::max(first_line, std::min(wanted, last_first_line));
    first_line = std::max(1, wanted);
  }
  frame.text_attribute = saved_attribute;
  RestoreRectangle(video, kWindowLeft, kWindowTop, kWindowRight, kWindowBottom, save_area);
  SetCursorShape(video, CursorShape::kNormal);
  return 0;
}

}  // namespace

}  // namespace morva
