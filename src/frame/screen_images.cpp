// The stored screen images as they appear on screen: each is a block of text rows
// (UTF-8, one glyph a cell) and a block of attribute rows that name each cell's
// attribute by the legend of ImageFromRows. They are converted to cells once, on
// first use.
#include "frame/screen_images.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <utility>
#include <vector>

#include "frame/palette.h"
#include "platform/cp437.h"

namespace morva {

namespace {

constexpr std::pair<char, uint8_t> kAttributeLegend[] = {
    {'g', kBlackOnGrey},    // black on light grey: menu lines, captions, menus
    {'r', kRedOnGrey},      // red on light grey: key names and hot letters
    {'b', kBlueOnGrey},     // blue on light grey
    {'E', kYellowOnGrey},   // yellow on light grey: lit key shapes
    {'W', kWhiteOnBlue},    // white on blue: frames on blue
    {'Y', kYellowOnBlue},   // yellow on blue: window areas
    {'l', kGreyOnBlue},     // light grey on blue: the boot notes' left margin
    {'F', kWhiteOnCyan},    // bright white on cyan: cyan frames
    {'c', kBlackOnCyan},    // black on cyan: panel contents
    {'y', kYellowOnCyan},   // yellow on cyan: the INFO box interior
    {'R', kWhiteOnRed},     // white on red: the reset boxes
    {'G', kYellowOnGreen},  // yellow on green: the bottom cursor keys
    {'s', kWhiteOnBlack},   // white on black: shade cells
    {'7', kGreyOnGrey},     // grey on grey: a switched-off picture
    {'0', kBlackOnBlack},   // black on black: a switched-off picture
};

// The debugger layout: listing and source windows, the register panel with its
// condition-code legend and sample values, the key captions, the INFO box and the
// memory panel.
constexpr std::string_view kMainScreenText[] = {
    "   Files   F7=SingleStep    F8=RESET    F9=RUN/STOP      ▒ Wendur  electronic ▒▒",
    "           ║                                             ╔                ═════╗",
    "           ║                                             ║S X H I N Z V C      ║",
    "           ║                                             ║T M │ M │ │ │ └ CARRY║",
    "           ║                                             ║O A │ A │ │ └OVERFLOW║",
    "           ║                                             ║P S │ S │ └ ZERO     ║",
    "           ║                                             ║  K │ K └ NEGATIV    ║",
    "           ║                                             ║    └ HALF_CARRY     ║",
    "           ║                                             ╠═════════════════════╣",
    "           ║                                             ║A= $  13 00010011  19║",
    "           ║                                             ║B= $  88 10001000 136║",
    "           ║                                             ║D= $1388         5000║",
    "           ║                                             ║                     ║",
    "           ║                                             ║X= $0000            0║",
    "           ║                                             ║Y= $0000            0║",
    "           ║                                             ╚═════════════════════╝",
    "           ║                                              F5=DOS  F11=NoObjectc.",
    "           ║                                              F6=Read RAM from RS232",
    "           ║                                             ╔══════ INFO ═════════╗",
    "╔═════ 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F═╗ ║                     ║",
    "║                                                      ║ ║                     ║",
    "║                                                      ║ ║                     ║",
    "║                                                      ║ ║                     ║",
    "║                                                      ║ ║                     ║",
    "╚ REGISTER $1000-$103F F10=RAM/REGISTER F1=Help F2=SAVE╝ ╚═════════════════════╝",
};
constexpr std::string_view kMainScreenAttributes[] = {
    "grrrgggggggrrgggggggggggggggrrggggggggggrrgggggggggggggggsggggggggggggggggggggss",
    "YYYYYYYYYYYWYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYFFFFFFFFFFFFFFFFFFFFFFF",
    "YYYYYYYYYYYWYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYFcccccccccccccccccccccF",
    "YYYYYYYYYYYWYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYFcccccccccccccccccccccF",
    "YYYYYYYYYYYWYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYFcccccccccccccccccccccF",
    "YYYYYYYYYYYWYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYFcccccccccccccccccccccF",
    "YYYYYYYYYYYWYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYFcccccccccccccccccccccF",
    "YYYYYYYYYYYWYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYFcccccccccccccccccccccF",
    "YYYYYYYYYYYWYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYFFFFFFFFFFFFFFFFFFFFFFF",
    "YYYYYYYYYYYWYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYFcccccccccccccccccccccF",
    "YYYYYYYYYYYWYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYFcccccccccccccccccccccF",
    "YYYYYYYYYYYWYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYFcccccccccccccccccccccF",
    "YYYYYYYYYYYWYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYFcccccccccccccccccccccF",
    "YYYYYYYYYYYWYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYFcccccccccccccccccccccF",
    "YYYYYYYYYYYWYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYFcccccccccccccccccccccF",
    "YYYYYYYYYYYWYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYFFFFFFFFFFFFFFFFFFFFFFF",
    "YYYYYYYYYYYWYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYgrrggggggrrrggggggggggg",
    "YYYYYYYYYYYWYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYgrrgggggggggggggggggggg",
    "YYYYYYYYYYYWYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYFFFFFFFFFFFFFFFFFFFFFFF",
    "WWWWWWggggggggggggggggggggggggggggggggggggggggggggggggWWYFyyyyyyyyyyyyyyyyyyyyyF",
    "WYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYWYFyyyyyyyyyyyyyyyyyyyyyF",
    "WYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYWYFyyyyyyyyyyyyyyyyyyyyyF",
    "WYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYWYFyyyyyyyyyyyyyyyyyyyyyF",
    "WYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYWYFyyyyyyyyyyyyyyyyyyyyyF",
    "WggggggggggggggggggggggrrrggggggggggggggrrggggggrrgggggWYFFFFFFFFFFFFFFFFFFFFFFF",
};

// The assembler's message box, drawn over the main screen's INFO box before every
// assembly; four cells at the right of its last inner row are black on cyan.
constexpr std::string_view kInfoBoxText[] = {
    "╔══════ INFO  ════════╗", "║                     ║", "║                     ║",
    "║                     ║", "║                     ║", "║                     ║",
    "╚═════════════════════╝",
};
constexpr std::string_view kInfoBoxAttributes[] = {
    "FFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFF",
    "FFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFccccF",
    "FFFFFFFFFFFFFFFFFFFFFFF",
};

// "FILE SAVED" with a shade column and row.
constexpr std::string_view kSavedBoxText[] = {
    "╔══════════════════════╗▒", "║                      ║▒", "║     FILE SAVED       ║▒",
    "║                      ║▒", "╚══════════════════════╝▒", "░░░░░░░░░░░░░░░░░░░░░░░░▒",
};
constexpr std::string_view kSavedBoxAttributes[] = {
    "FFFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFFF",
    "FcFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFFF",
};

// The question before a file is saved.
constexpr std::string_view kVerifyBoxText[] = {
    "╔═══════ VERIFY ═══════╗", "║                      ║", "║  SAVE FILE NOW  ??   ║",
    "║                      ║", "║       YES/NO         ║", "╚══════════════════════╝",
};
constexpr std::string_view kVerifyBoxAttributes[] = {
    "FFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFF",
    "FcFFFFFFFFFFFFFFFFFFFFFF", "FcFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFF",
};

// The file-name input of "Save with Name".
constexpr std::string_view kSaveAsBoxText[] = {
    "╔═══════ SAVE  FILE  ═══════╗▒", "║           ┌─────────────┐ ║▒",
    "║  Filename:│             │ ║▒", "║           └─────────────┘ ║▒",
    "║                           ║▒", "╚══ ESC = Exit ═════════════╝▒",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
};
constexpr std::string_view kSaveAsBoxAttributes[] = {
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "FcFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
    "FcFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
};

// The Ctrl-Q menu: F for FIND, A for FIND/REPLACE.
constexpr std::string_view kCtrlQMenuText[] = {
    "╔════ CTRL_Q ════╗",
    "║F=FIND :        ║",
    "║A= FIND/REPLACE ║",
    "╚══════Esc=Exit══╝",
};
constexpr std::string_view kCtrlQMenuAttributes[] = {
    "gggggggggggggggggg",
    "grgggggggggggggggg",
    "grgggggggggggggggg",
    "gggggggggggggggggg",
};

// The FIND window with its FIND and Option fields.
constexpr std::string_view kFindBoxText[] = {
    "╔══════════════ FIND ═══════════════╗",
    "║FIND   :                           ║",
    "║Option :                           ║",
    "╚══════════════════════ ESC=Exit════╝",
};
constexpr std::string_view kFindBoxAttributes[] = {
    "gggggggggggggggrrrrrrgggggggggggggggg",
    "grggggggggggggggggggggggggggggggggggg",
    "grggggggggggggggggggggggggggggggggggg",
    "ggggggggggggggggggggggggggggggggggggg",
};

// The FIND/REPLACE window with its three fields.
constexpr std::string_view kFindReplaceBoxText[] = {
    "╔══F=FIND A=Find/Replace════════════╗", "║FIND   :                           ║",
    "║REPLACE:                           ║", "║Option :                           ║",
    "╚══════════════════════ ESC = EXIT ═╝",
};
constexpr std::string_view kFindReplaceBoxAttributes[] = {
    "gggrggggggrgggggggggggggggggggggggggg", "grggggggggggggggggggggggggggggggggggg",
    "grggggggggggggggggggggggggggggggggggg", "grggggggggggggggggggggggggggggggggggg",
    "ggggggggggggggggggggggggggggggggggggg",
};

// The files menu with the letter of each item in red (DOS-SYSTEM is reached by O).
constexpr std::string_view kFilesMenuText[] = {
    "╔═════════════════╗", "║Load           F3║", "║Pick-List  ALT-F3║", "║New              ║",
    "║Save           F2║", "║Save with Name   ║", "║Directory        ║", "║DOS-SYSTEM       ║",
    "║EXIT       ALT-X ║", "╚════════Esc=Exit═╝",
};
constexpr std::string_view kFilesMenuAttributes[] = {
    "ggggggggggggggggggg", "grggggggggggggggggg", "grggggggggggggggggg", "grggggggggggggggggg",
    "grggggggggggggggggg", "ggggggggggggggggggg", "grggggggggggggggggg", "ggrgggggggggggggggg",
    "grggggggggggggggggg", "ggggggggggggggggggg",
};

// Shown while the reset request goes to the board.
constexpr std::string_view kResetBoxText[] = {
    "╔══════════════════════╗",
    "║  TRANSMIT - RESET    ║",
    "╚══════ Any key = Exit═╝",
};

// Asks the user to press the board's reset key.
constexpr std::string_view kPressResetBoxText[] = {
    "╔══════════════════════╗",
    "║  PRESS RESET-KEY     ║",
    "╚══════ Any key = Exit═╝",
};

// What the bootloader does with the first 256 bytes.
constexpr std::string_view kBootNoteText[] = {
    " ╓────────────────────────────────────────╖ ", " ║  The program in the bootloader ROM     ║ ",
    " ║  load a user program of exactly 256    ║ ", " ║  bytes in the RAM (addr. $00 -$FF)     ║ ",
    " ╙────────────────────────────────────────╜ ",
};
constexpr std::string_view kBootNoteAttributes[] = {
    "lWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWY", "lWccccccccccccccccccccccccccccccccccccccccWY",
    "lWccccccccccccccccccccccccccccccccccccccccWY", "lWccccccccccccccccccccccccccccccccccccccccWY",
    "lWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWY",
};

// Where the chip goes after the download.
constexpr std::string_view kBootJumpText[] = {
    " ╓────────────────────────────────────────╖▒", " ║ The HC11 jumps to the loaded program   ║▒",
    " ║ at address $0000 in the on-chip RAM.   ║▒", " ║                                        ║▒",
    " ╙─────────────────── Any KEY to EXIT ────╜▒", "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
};
constexpr std::string_view kBootJumpAttributes[] = {
    "lWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWs", "lWccccccccccccccccccccccccccccccccccccccccWs",
    "lWccccccccccccccccccccccccccccccccccccccccWs", "lWccccccccccccccccccccccccccccccccccccccccWs",
    "lWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWs", "ssssssssssssssssssssssssssssssssssssssssssss",
};

// The browser's picture of the cursor keys, lit.
constexpr std::string_view kCursorKeysText[] = {
    "     ▄▄▄     ",
    "     ▀▀▀     ",
    " ███ ███ ███ ",
    " Cursor-Keys ",
};
constexpr std::string_view kCursorKeysAttributes[] = {
    "gggggEEEggggg",
    "gggggEEEggggg",
    "gGGGgGGGgGGGg",
    "ggggggggggggg",
};

// The same picture switched off: every cell shows only its background colour
// (7 on grey, 0 on black), the upper key's half blocks in black on grey.
constexpr std::string_view kCursorKeysDimText[] = {
    "77777▄▄▄77777",
    "77777▀▀▀77777",
    "7000700070007",
    " Cursor-Keys ",
};
constexpr std::string_view kCursorKeysDimAttributes[] = {
    "77777ggg77777",
    "77777ggg77777",
    "7000700070007",
    "EEEEEEEEEEEEE",
};

constexpr std::string_view kEditorMenuLineText[] = {
    " F1=HELP   F2=SAVE  F3=Files                                                    ",
};
constexpr std::string_view kEditorBottomLineText[] = {
    "                                                                                ",
};

// The English images are the original ones with these words changed, each in no more
// cells than the original, so that both languages share one layout.
struct Rewording {
  std::string_view original;
  std::string_view english;
};
constexpr Rewording kMainScreenEnglish[] = {
    {"└ NEGATIV    ║", "└ NEGATIVE   ║"},
};
constexpr Rewording kBootNoteEnglish[] = {
    {"║  load a user program of exactly 256    ║", "║  loads a user program of exactly 256   ║"},
};

// Rows of an image with the rewordings applied; `views` points into `rows`.
struct RewordedRows {
  std::vector<std::string> rows;
  std::vector<std::string_view> views;
};
RewordedRows EnglishRows(std::span<const std::string_view> text,
                         std::span<const Rewording> rewordings, size_t count) {
  RewordedRows result;
  result.rows.assign(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count));
  for (const Rewording& rewording : rewordings) {
    assert(Utf8ToCp437(rewording.original).size() == Utf8ToCp437(rewording.english).size());
    bool found = false;
    for (std::string& row : result.rows) {
      const size_t at = row.find(rewording.original);
      if (at == std::string::npos) continue;
      row.replace(at, rewording.original.size(), rewording.english);
      found = true;
    }
    assert(found);
    (void)found;
  }
  for (const std::string& row : result.rows) result.views.push_back(row);
  return result;
}

// Starts an image of the given size with every cell a blank in attribute 0x07.
ScreenImage BlankImage(int rows, int columns) {
  ScreenImage image(2 + 2 * static_cast<size_t>(rows * columns));
  image[0] = static_cast<uint8_t>(rows - 1);
  image[1] = static_cast<uint8_t>(columns - 1);
  for (size_t i = 2; i < image.size(); i += 2) {
    image[i] = ' ';
    image[i + 1] = kGreyOnBlack;
  }
  return image;
}

}  // namespace

uint8_t LegendAttribute(char name) {
  for (const auto& [letter, attribute] : kAttributeLegend) {
    if (letter == name) return attribute;
  }
  return kGreyOnBlack;
}

ScreenImage ImageFromRows(std::span<const std::string_view> text, uint8_t attribute) {
  const int rows = static_cast<int>(text.size());
  const int columns = rows > 0 ? static_cast<int>(Utf8ToCp437(text[0]).size()) : 0;
  assert(rows >= 1 && rows <= 25 && columns >= 1 && columns <= 80);
  ScreenImage image = BlankImage(std::clamp(rows, 1, 256), std::clamp(columns, 1, 256));
  for (int row = 1; row <= ImageRows(image) && row <= rows; ++row) {
    const std::vector<uint8_t> characters = Utf8ToCp437(text[row - 1]);
    assert(static_cast<int>(characters.size()) == columns);
    for (int column = 1; column <= ImageColumns(image); ++column) {
      const size_t offset = ImageCellOffset(image, column, row);
      if (column <= static_cast<int>(characters.size())) image[offset] = characters[column - 1];
      image[offset + 1] = attribute;
    }
  }
  return image;
}

ScreenImage ImageFromRows(std::span<const std::string_view> text,
                          std::span<const std::string_view> attributes) {
  assert(attributes.size() == text.size());
  ScreenImage image = ImageFromRows(text, kGreyOnBlack);
  const int columns = ImageColumns(image);
  for (int row = 1; row <= ImageRows(image) && row <= static_cast<int>(attributes.size()); ++row) {
    const std::string_view names = attributes[row - 1];
    assert(static_cast<int>(names.size()) == columns);
    for (int column = 1; column <= columns && column <= static_cast<int>(names.size()); ++column) {
      image[ImageCellOffset(image, column, row) + 1] = LegendAttribute(names[column - 1]);
    }
  }
  return image;
}

const ScreenImage& MainScreenImage() {
  static const ScreenImage image = ImageFromRows(kMainScreenText, kMainScreenAttributes);
  return image;
}

const ScreenImage& MainScreenImage(Language language) {
  if (language == Language::kGerman) return MainScreenImage();
  static const ScreenImage image = ImageFromRows(
      EnglishRows(kMainScreenText, kMainScreenEnglish, std::size(kMainScreenText)).views,
      kMainScreenAttributes);
  return image;
}

const ScreenImage& EditorMenuLineImage() {
  static const ScreenImage image = ImageFromRows(kEditorMenuLineText, kBlackOnGrey);
  return image;
}

const ScreenImage& EditorBottomLineImage() {
  static const ScreenImage image = ImageFromRows(kEditorBottomLineText, kBlackOnGrey);
  return image;
}

const ScreenImage& InfoBoxImage() {
  static const ScreenImage image = ImageFromRows(kInfoBoxText, kInfoBoxAttributes);
  return image;
}

const ScreenImage& SavedBoxImage() {
  static const ScreenImage image = ImageFromRows(kSavedBoxText, kSavedBoxAttributes);
  return image;
}

const ScreenImage& VerifyBoxImage() {
  static const ScreenImage image = ImageFromRows(kVerifyBoxText, kVerifyBoxAttributes);
  return image;
}

const ScreenImage& SaveAsBoxImage() {
  static const ScreenImage image = ImageFromRows(kSaveAsBoxText, kSaveAsBoxAttributes);
  return image;
}

const ScreenImage& CtrlQMenuImage() {
  static const ScreenImage image = ImageFromRows(kCtrlQMenuText, kCtrlQMenuAttributes);
  return image;
}

const ScreenImage& FindBoxImage() {
  static const ScreenImage image = ImageFromRows(kFindBoxText, kFindBoxAttributes);
  return image;
}

const ScreenImage& FindReplaceBoxImage() {
  static const ScreenImage image = ImageFromRows(kFindReplaceBoxText, kFindReplaceBoxAttributes);
  return image;
}

const ScreenImage& FilesMenuImage() {
  static const ScreenImage image = ImageFromRows(kFilesMenuText, kFilesMenuAttributes);
  return image;
}

const ScreenImage& CursorKeysImage() {
  static const ScreenImage image = ImageFromRows(kCursorKeysText, kCursorKeysAttributes);
  return image;
}

const ScreenImage& CursorKeysDimImage() {
  static const ScreenImage image = ImageFromRows(kCursorKeysDimText, kCursorKeysDimAttributes);
  return image;
}

const ScreenImage& ResetBoxImage() {
  static const ScreenImage image = ImageFromRows(kResetBoxText, kWhiteOnRed);
  return image;
}

const ScreenImage& PressResetBoxImage() {
  static const ScreenImage image = ImageFromRows(kPressResetBoxText, kWhiteOnRed);
  return image;
}

const ScreenImage& BootNoteImage() {
  static const ScreenImage image = ImageFromRows(kBootNoteText, kBootNoteAttributes);
  return image;
}

const ScreenImage& BootNoteImage(Language language) {
  if (language == Language::kGerman) return BootNoteImage();
  static const ScreenImage image =
      ImageFromRows(EnglishRows(kBootNoteText, kBootNoteEnglish, std::size(kBootNoteText)).views,
                    kBootNoteAttributes);
  return image;
}

const ScreenImage& BootJumpImage() {
  static const ScreenImage image = ImageFromRows(kBootJumpText, kBootJumpAttributes);
  return image;
}

}  // namespace morva
