// The screen's attributes and the text's control characters, one name each for the
// whole program. An attribute holds a cell's background in its high nibble (bit 7
// makes it blink) and its foreground in the low nibble, in the PC's sixteen text
// colours; "grey" is light grey, "white" bright white.
#pragma once

#include <cstdint>

namespace morva {

constexpr uint8_t kBlackOnBlack = 0x00;
constexpr uint8_t kGreyOnBlack = 0x07;
constexpr uint8_t kWhiteOnBlack = 0x0F;
constexpr uint8_t kGreyOnBlue = 0x17;
constexpr uint8_t kYellowOnBlue = 0x1E;
constexpr uint8_t kWhiteOnBlue = 0x1F;  // the editor's text and formatted output
constexpr uint8_t kYellowOnGreen = 0x2E;
constexpr uint8_t kBlackOnCyan = 0x30;
constexpr uint8_t kBlueOnCyan = 0x31;
constexpr uint8_t kYellowOnCyan = 0x3E;  // the INFO box's inside
constexpr uint8_t kWhiteOnCyan = 0x3F;
constexpr uint8_t kWhiteOnRed = 0x4F;
constexpr uint8_t kBlackOnMagenta = 0x50;
constexpr uint8_t kBlackOnGrey = 0x70;  // menu lines, captions, windows
constexpr uint8_t kBlueOnGrey = 0x71;
constexpr uint8_t kRedOnGrey = 0x74;
constexpr uint8_t kGreyOnGrey = 0x77;
constexpr uint8_t kDarkGreyOnGrey = 0x78;
constexpr uint8_t kYellowOnGrey = 0x7E;
constexpr uint8_t kBlinkingGreenOnGrey = 0xF2;

// Characters of the text in the buffers, the listing and the files.
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kEndOfFileMark = 0x1A;  // Ctrl-Z: where a text ends

}  // namespace morva
