// The help window: the help text is read once, the topic is found by its key, and the
// window scrolls line by line through the whole text until Esc.
#include "help/help_viewer.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "editor/editor.h"
#include "frame/key_codes.h"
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
constexpr int kTextRows = 12;
constexpr int kTextColumns = 56;
constexpr int kCaptionColumn = 17;
constexpr int kLineNumberColumn = 52;
// The path may fill the bottom border up to the line number, less one blank.
constexpr size_t kPathCells = kLineNumberColumn - kCaptionColumn - 1;
constexpr uint8_t kWindowAttribute = 0x70;
constexpr uint8_t kCaptionAttribute = 0x71;
constexpr char kGeneralTopicKey[] = "\nHELP_FILE";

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
  PutText(video, kCaptionColumn, kWindowBottom, kCaptionAttribute, ShownPath(help.path));
  PutFormatted(video, kLineNumberColumn, kWindowBottom, kCaptionAttribute, "LINE: %d", first_line);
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

int HelpViewer(Frame& frame, const EditorState& state, HelpState& help) {
  if (int loaded = LoadHelpText(frame, help); loaded != 0) return loaded;

  const uint8_t* text = CurrentBuffer(frame, state).data();
  int first_line = FindHelpTopicLine(help.text, HelpTopicKey(text, state.cursor));
  if (first_line == 0) first_line = FindHelpTopicLine(help.text, kGeneralTopicKey);
  VideoMemory& video = frame.video();
  if (first_line == 0) {
    PutText(video, 60, 24, frame.text_attribute, "NOT FOUND");
    return 1;
  }

  SetCursorShape(video, CursorShape::kNone);
  uint8_t* save_area = frame.work_area.ScreenSaveArea();
  SaveRectangle(video, kWindowLeft, kWindowTop, kWindowRight, kWindowBottom, save_area);
  std::vector<uint8_t> box(2 * kWindowColumns * kWindowRows);
  BuildBox(kWindowColumns - 1, kWindowRows - 2, kWindowAttribute, box.data());
  RestoreRectangle(video, kWindowLeft, kWindowTop, kWindowRight, kWindowBottom, box.data());
  PutText(video, kCaptionColumn, kWindowTop, kCaptionAttribute, "ESC = EXIT");

  // The help text starts at its first column whatever the editor's own window shows.
  EditorState view = state;
  view.horizontal_scroll = 1;
  const uint8_t saved_attribute = frame.text_attribute;
  const int last_line = LastLine(help.text);
  for (;;) {
    frame.text_attribute = kWindowAttribute;
    DrawWindow(frame, view, kTextLeft, kTextTop, kTextRows, kTextColumns, first_line,
               std::span<const uint8_t>(help.text), nullptr);
    DrawBottomBorder(frame, box, help, first_line);
    const uint16_t code = WaitForDialogKey(frame).code;
    if (code == key::kEsc) break;
    if (code == key::kUp && first_line > 1) --first_line;
    if (code == key::kDown && first_line < last_line) ++first_line;
  }
  frame.text_attribute = saved_attribute;
  RestoreRectangle(video, kWindowLeft, kWindowTop, kWindowRight, kWindowBottom, save_area);
  SetCursorShape(video, CursorShape::kNormal);
  return 0;
}

}  // namespace morva
