// The catalogue of stored screen images: the debugger layout, the editor's menu and
// bottom lines, and every dialog frame, each a ready-made rectangle of cells drawn
// with one DrawImage. The images are constant; the one changing copy, the editor
// menu line with the file name in it, lives in the Frame (editor_menu_line).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "frame/messages.h"
#include "frame/screen_image.h"

namespace morva {

// The debugger layout, 25 x 80, drawn at (1, 1); with a language, its words in it.
const ScreenImage& MainScreenImage();
const ScreenImage& MainScreenImage(Language language);
// The plain editor's menu line and bottom line, 1 x 80 each, drawn at (1, 1) and (1, 25).
const ScreenImage& EditorMenuLineImage();
const ScreenImage& EditorBottomLineImage();
// The assembler's message box, 7 x 23, drawn at (58, 19).
const ScreenImage& InfoBoxImage();
// The save dialogs, drawn at (10, 5).
const ScreenImage& SavedBoxImage();
const ScreenImage& VerifyBoxImage();
const ScreenImage& SaveAsBoxImage();
// The find windows, drawn at (20, 3).
const ScreenImage& CtrlQMenuImage();
const ScreenImage& FindBoxImage();
const ScreenImage& FindReplaceBoxImage();
// The files menu, 10 x 19, drawn at (1, 2).
const ScreenImage& FilesMenuImage();
// The browser's picture of the cursor keys, lit and switched off.
const ScreenImage& CursorKeysImage();
const ScreenImage& CursorKeysDimImage();
// The boxes and notes of the link set-up.
const ScreenImage& ResetBoxImage();
const ScreenImage& PressResetBoxImage();
const ScreenImage& BootNoteImage();
const ScreenImage& BootNoteImage(Language language);
const ScreenImage& BootJumpImage();

// Column where the file-name field of the editor menu line starts, and its width.
constexpr int kTitleNameColumn = 50;
constexpr int kTitleNameWidth = 20;

// Builds an image from rows of characters as they appear on screen (UTF-8, one glyph a
// cell, converted to code page 437) and one attribute row per text row, in which each
// character names an attribute by the legend below. Every row is cut or padded with
// blanks to the width of the first text row.
//   g 0x70  r 0x74  b 0x71  E 0x7E  W 0x1F  Y 0x1E  l 0x17  F 0x3F  c 0x30  y 0x3E
//   R 0x4F  G 0x2E  s 0x0F  7 0x77  0 0x00
ScreenImage ImageFromRows(std::span<const std::string_view> text,
                          std::span<const std::string_view> attributes);
// The same with one attribute for every cell.
ScreenImage ImageFromRows(std::span<const std::string_view> text, uint8_t attribute);

// The attribute that a legend character names, or 0x07 for a character not in the legend.
uint8_t LegendAttribute(char name);

}  // namespace morva
