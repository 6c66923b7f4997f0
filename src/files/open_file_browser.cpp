// The open-file browser: a pattern column loop and a file panel loop, both with the
// running clock and the blinking Cursor-Keys hint.
#include "files/open_file_browser.h"

#include <strings.h>

#include <algorithm>

#include "files/dialog_wait.h"
#include "files/file_list_panel.h"
#include "frame/key_codes.h"
#include "frame/palette.h"
#include "frame/screen.h"
#include "frame/screen_images.h"
#include "platform/cp437.h"
#include "platform/directory_search.h"

namespace morva {
namespace {

constexpr int kPatternCells = 6;
// The highlighted name is shown whole in the panel's bottom border, between its corner
// and the arrow that tells of more names below.
constexpr int kWholeNameOffset = 2;
constexpr int kWholeNameCells = kPanelColumns - 8;
constexpr uint8_t kBorderCharacter = 0xCD;

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Everything the two loops share.
struct Browser {
  Frame& frame;
  int x;
  int y;
  std::vector<std::string> patterns;
  int pattern{0};                  // the highlighted pattern
  std::vector<std::string> names;  // of the highlighted pattern
  int first_row{0};                // the panel's first name row shown
  bool lit_hint{true};

  int PanelLeft() const { return x + 9; }
  int PanelTop() const { return y + 1; }
  int NameColumn(int i) const { return x + 11 + kPanelColumnSpacing * (i % kPanelNameColumns); }
  int NameRow(int i) const { return y + 2 + i / kPanelNameColumns - first_row; }

  // Keeps the clock running and switches the hint picture whenever the seconds change.
  void Idle() {
    if (ShowClock(frame, x + 45, y + 17) == 1) {
      lit_hint = !lit_hint;
      DrawImage(frame.video(), lit_hint ? CursorKeysImage() : CursorKeysDimImage(), x + 25, y + 13);
    }
  }
  KeyEvent WaitKey() {
    return WaitForFileDialogKey(frame, [this] { Idle(); });
  }

  void HighlightPattern(uint8_t attribute) {
    if (patterns.empty()) return;
    SetAttributes(frame.video(), x + 2, y + 1 + pattern, kPatternCells, attribute);
  }
  void FillPanel() {
    names = patterns.empty() ? std::vector<std::string>{}
                             : CollectPanelNames(".", patterns[static_cast<size_t>(pattern)]);
    first_row = 0;
    DrawFileListPanel(frame, PanelLeft(), PanelTop(), names, first_row);
  }
  // Scrolls the panel so that name n is inside its ten rows.
  void ShowName(int n) {
    const int row = n / kPanelNameColumns;
    int wanted = first_row;
    if (row < first_row) wanted = row;
    if (row >= first_row + kPanelVisibleRows) wanted = row - kPanelVisibleRows + 1;
    if (wanted != first_row) {
      first_row = wanted;
      DrawFileListPanel(frame, PanelLeft(), PanelTop(), names, first_row);
    }
  }
  void HighlightName(int n, uint8_t attribute) {
    if (n < 0 || n >= static_cast<int>(names.size())) return;
    ShowName(n);
    SetAttributes(frame.video(), NameColumn(n), NameRow(n), kNameCells, attribute);
    ShowWholeName(attribute == kWhiteOnBlack ? names[static_cast<size_t>(n)] : std::string());
  }
  // Writes the name whole in the panel's bottom border (its end, after a "~", when even
  // the border is too short); an empty name leaves the plain border.
  void ShowWholeName(const std::string& name) {
    VideoMemory& video = frame.video();
    const int left = PanelLeft() + kWholeNameOffset;
    const int row = PanelTop() + kPanelRows - 1;
    for (int i = 0; i < kWholeNameCells; ++i) {
      video.At(left + i, row) = MakeCell(kBorderCharacter, kBlackOnGrey);
    }
    if (name.empty()) return;
    std::string shown = NameForScreen(name);
    const size_t room = kWholeNameCells - 2;
    if (shown.size() > room) shown = "~" + shown.substr(shown.size() - (room - 1));
    PutText(video, left, row, kBlackOnGrey, " " + shown + " ");
  }
};

// The pattern as its 6 cells show it: a longer one is cut with a "~" at its end.
std::string PatternForColumn(const std::string& pattern) {
  std::string shown = NameForScreen(pattern);
  if (shown.size() > static_cast<size_t>(kPatternCells)) {
    shown = shown.substr(0, kPatternCells - 1) + "~";
  }
  return shown;
}

enum class Outcome { kChosen, kCancelled, kBackToPatterns };

// The file panel loop, name 0 current at the start.
Outcome RunPanelLoop(Browser& browser, int& chosen_index) {
  int n = 0;
  const int count = static_cast<int>(browser.names.size());
  for (;;) {
    browser.HighlightName(n, kWhiteOnBlack);
    const uint16_t code = browser.WaitKey().code;
    int next = n;
    switch (code) {
      case key::kLeft:
        if (n == 0) {
          browser.HighlightName(n, kBlackOnGrey);
          return Outcome::kBackToPatterns;
        }
        next = n - 1;
        break;
      case key::kRight:
        if (n + 1 < count) next = n + 1;
        break;
      case key::kUp:
        if (n - kPanelNameColumns >= 0) next = n - kPanelNameColumns;
        break;
      case key::kDown:
        if (n + kPanelNameColumns < count) next = n + kPanelNameColumns;
        break;
      case key::kEnter:
        chosen_index = n;
        return count > 0 ? Outcome::kChosen : Outcome::kCancelled;
      case key::kEsc:
        return Outcome::kCancelled;
      default:
        break;
    }
    if (next != n) {
      browser.HighlightName(n, kBlackOnGrey);
      n = next;
    }
  }
}

// Returns the index of the pattern equal to `wanted` (exact comparison), else 0.
int InitialPattern(const std::vector<std::string>& patterns, const std::string& wanted) {
  auto it = std::find(patterns.begin(), patterns.end(), wanted);
  return it == patterns.end() ? 0 : static_cast<int>(it - patterns.begin());
}

}  // namespace

std::vector<std::string> BuildPatternList(const std::string& directory, const std::string& kept,
                                          size_t limit) {
  static const std::string kSkipped[] = {".MS", ".OBJ", ".EXE"};
  std::vector<std::string> names = ListMatchingFiles(directory, "*.*");
  std::sort(names.begin(), names.end());  // a stable order where Linux gives none
  auto listed = [](const std::vector<std::string>& patterns, const std::string& pattern) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& p) { return SameIgnoringCase(p, pattern); });
  };
  std::vector<std::string> found;
  for (const std::string& name : names) {
    // The last dot: archive.tar.gz is a .gz file. A name ending in a dot has none.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size()) continue;
    const std::string extension = name.substr(dot);
    if (std::any_of(std::begin(kSkipped), std::end(kSkipped),
                    [&](const std::string& s) { return SameIgnoringCase(s, extension); }))
      continue;
    const std::string pattern = "*" + extension;
    if (!listed(found, pattern)) found.push_back(pattern);
  }
  if (found.size() < limit) return found;

  // Too many: the source's own patterns are never pushed out by the others.
  std::vector<std::string> patterns;
  for (const std::string& wanted : {kept, std::string("*.ASS")}) {
    for (const std::string& pattern : found) {
      if (patterns.size() < limit && SameIgnoringCase(pattern, wanted) &&
          !listed(patterns, pattern)) {
        patterns.push_back(pattern);
      }
    }
  }
  for (const std::string& pattern : found) {
    if (patterns.size() == limit) break;
    if (!listed(patterns, pattern)) patterns.push_back(pattern);
  }
  std::sort(patterns.begin(), patterns.end());
  return patterns;
}

int OpenFileBrowser(Frame& frame, int x, int y, std::string& pattern, std::string& chosen) {
  VideoMemory& video = frame.video();
  const int right = x + kBrowserColumns - 1;
  const int bottom = y + kBrowserRows - 1;
  std::vector<uint8_t> saved(2 * kBrowserColumns * kBrowserRows);
  SaveRectangle(video, x, y, right, bottom, saved.data());
  const uint8_t saved_attribute = frame.text_attribute;
  const CursorShape saved_shape = video.cursor_shape;
  SetCursorShape(video, CursorShape::kNone);

  std::vector<uint8_t> box(2 * kBrowserColumns * kBrowserRows);
  BuildBox(kBrowserColumns - 1, kBrowserRows - 2, kBlackOnGrey, box.data());
  RestoreRectangle(video, x, y, right, bottom, box.data());
  PutText(video, x + 18, y, kBlackOnGrey, " Open File ");
  frame.text_attribute = kBlackOnGrey;
  DrawImage(video, CursorKeysImage(), x + 25, y + 13);

  // The pattern column has a row for each of the sixteen patterns, "*.*" included.
  const bool all_files = pattern == kAllFilesPattern;
  Browser browser{
      frame, x,  y, BuildPatternList(".", pattern, kPatternListMax - (all_files ? 1 : 0)),
      0,     {}, 0, true};
  if (all_files) browser.patterns.insert(browser.patterns.begin(), pattern);
  for (size_t i = 0; i < browser.patterns.size(); ++i) {
    PutText(video, x + 2, y + 1 + static_cast<int>(i), kBlackOnGrey,
            PatternForColumn(browser.patterns[i]));
  }

  int result = -1;
  bool done = false;
  while (!done) {
    browser.pattern = InitialPattern(browser.patterns, pattern);
    bool to_panel = false;
    browser.HighlightPattern(kWhiteOnBlue);
    browser.FillPanel();
    while (!done && !to_panel) {
      const uint16_t code = browser.WaitKey().code;
      const int count = static_cast<int>(browser.patterns.size());
      if ((code == key::kUp && browser.pattern > 0) ||
          (code == key::kDown && browser.pattern + 1 < count)) {
        browser.HighlightPattern(kBlackOnGrey);
        browser.pattern += code == key::kUp ? -1 : 1;
        browser.HighlightPattern(kWhiteOnBlue);
        browser.FillPanel();
      } else if (code == key::kRight) {
        browser.HighlightPattern(kBlackOnGrey);
        to_panel = true;
      } else if (code == key::kEnter) {
        if (!browser.names.empty()) {
          chosen = browser.names.front();
          pattern = browser.patterns[static_cast<size_t>(browser.pattern)];
          result = static_cast<int>(browser.names.size());
        }
        done = true;
      } else if (code == key::kEsc) {
        done = true;
      }
    }
    if (done) break;
    int chosen_index = 0;
    switch (RunPanelLoop(browser, chosen_index)) {
      case Outcome::kChosen:
        chosen = browser.names[static_cast<size_t>(chosen_index)];
        pattern = browser.patterns[static_cast<size_t>(browser.pattern)];
        result = static_cast<int>(browser.names.size());
        done = true;
        break;
      case Outcome::kCancelled:
        done = true;
        break;
      case Outcome::kBackToPatterns:
        break;
    }
  }

  RestoreRectangle(video, x, y, right, bottom, saved.data());
  frame.text_attribute = saved_attribute;
  SetCursorShape(video, saved_shape);
  return result;
}

int FirstMatchingFile(const std::string& pattern, std::string& destination) {
  std::vector<std::string> names = ListMatchingFiles(".", pattern);
  if (names.empty()) return 0;
  destination = *std::min_element(names.begin(), names.end());
  return 1;
}

}  // namespace morva
