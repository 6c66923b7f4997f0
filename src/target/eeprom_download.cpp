// After each assembly the part of the program that lies in the EEPROM's user area (the
// EEPROM above the talker's page) is written into the chip, when it changed since the
// last download, through the EEPROM writer routine the talker loads and calls.
#include <algorithm>
#include <string_view>

#include "frame/screen.h"
#include "target/target.h"

namespace morva {

namespace {

constexpr std::string_view kProgressText = "-PROGRAMMTEIL -> EEPROM SPEICHERN";
constexpr size_t kBytesPerProgressCharacter = 7;
constexpr int kSaveColumn = 5;
constexpr int kSaveRow = 22;

// Where the EEPROM lies, by CONFIG's high nibble: $B600-$B7FF (user area from $B700)
// or $F800-$FFFF (user area from $FC00).
struct EepromLayout {
  uint32_t first;       // first byte of the EEPROM
  uint32_t user_first;  // first byte after the talker's part
  uint32_t end;         // one past the last byte
};
constexpr EepromLayout kLowEeprom{0xB600, 0xB700, 0xB800};
constexpr EepromLayout kHighEeprom{0xF800, 0xFC00, 0x10000};

void SwitchLinkOff(Frame& frame) {
  frame.mode_flags =
      static_cast<uint8_t>((frame.mode_flags & ~(kModeDownload | kModeTarget)) | kModeNoTarget);
}

// Prints the next character of the progress text at the cursor, while there is one.
void ShowProgressCharacter(Frame& frame, TargetLink& link) {
  if (link.progress_position >= kProgressText.size()) return;
  VideoMemory& video = frame.video();
  PutText(video, video.cursor_column, video.cursor_row, frame.text_attribute,
          kProgressText.substr(link.progress_position++, 1));
}

// Writes one block of 1 to 255 bytes through the writer routine; 0, or 1 on failure.
int DownloadBlock(Frame& frame, TargetLink& link, std::span<const uint8_t> block, uint16_t address,
                  size_t& progress_bytes) {
  const int port = frame.com_port;
  VideoMemory& video = frame.video();
  PutText(video, kSaveColumn, kSaveRow, frame.text_attribute, "SAVE");
  // The progress text goes on behind "SAVE" where the last block left it.
  SetCursor(video, kSaveColumn + 4 + static_cast<int>(link.progress_position), kSaveRow);
  if (LoadRoutine(frame, link, EepromWriterImage()) != 0) {
    PutText(video, 60, 20, frame.text_attribute, "EEPROM NOT LOADED");
    WaitTickBoundaries(frame, link, port, 5);
    return 1;
  }
  SendByte(link, port, static_cast<uint8_t>(address & 0xFF));
  SendByte(link, port, static_cast<uint8_t>(address >> 8));
  SendByte(link, port, static_cast<uint8_t>(block.size()));
  uint8_t reply = 0;
  if (ReceiveByte(frame, link, port, reply, 2) != 0) return 1;
  SendByte(link, port, block[0]);
  for (size_t k = 1; k < block.size(); ++k) {
    SendByte(link, port, block[k]);
    // The read-back of the byte before; its value is not compared.
    if (ReceiveByte(frame, link, port, reply, 2) != 0) return 1;
    if (++progress_bytes % kBytesPerProgressCharacter == 0) ShowProgressCharacter(frame, link);
  }
  // The last byte's read-back is awaited too: a command sent while the writer still
  // programs it would overrun the chip's receiver.
  if (ReceiveByte(frame, link, port, reply, 2) != 0) return 1;
  WaitTickBoundary(frame, link, port);
  FlushPort(link, port);
  return 0;
}

}  // namespace

int EepromDownload(Frame& frame, TargetLink& link, std::span<const uint8_t> bytes,
                   uint16_t address) {
  size_t progress_bytes = 0;
  link.progress_position = 0;
  uint32_t block_address = address;
  for (size_t offset = 0; offset < bytes.size(); offset += kDownloadBlockBytes) {
    size_t count = std::min(kDownloadBlockBytes, bytes.size() - offset);
    if (DownloadBlock(frame, link, bytes.subspan(offset, count),
                      static_cast<uint16_t>(block_address), progress_bytes) != 0) {
      return 1;
    }
    block_address += kDownloadBlockBytes;
  }
  return 0;
}

void ForgetChipContents(TargetLink& link) {
  link.remembered_valid = false;
}

int DownloadAfterAssembly(Frame& frame, TargetLink& link, uint16_t first_address,
                          std::span<const uint8_t> object) {
  if (!(frame.mode_flags & kModeDownload) || object.empty()) return 0;
  const uint8_t layout_nibble = link.target_config & 0xF0;
  const EepromLayout* layout = nullptr;
  if (layout_nibble == 0x00) {
    if (first_address < kLowEeprom.first || first_address >= kLowEeprom.end) {
      SwitchLinkOff(frame);
      return 0;
    }
    layout = &kLowEeprom;
  } else if (layout_nibble == 0xF0) {
    layout = &kHighEeprom;
  } else {
    return 0;
  }
  // Bytes below the user area (the talker's page, or RAM) are never written; a program
  // that starts inside the user area is written at its own address.
  size_t skip = first_address < layout->user_first ? layout->user_first - first_address : 0;
  if (skip >= object.size()) return 0;
  uint32_t write_address = std::max<uint32_t>(first_address, layout->user_first);
  // Nothing past the end of the EEPROM can be stored, so the part ends there; it is
  // then never longer than the remembered copy.
  size_t count = std::min<size_t>(object.size() - skip, layout->end - write_address);
  count = std::min(count, kRememberedCopyBytes);
  std::span<const uint8_t> part = object.subspan(skip, count);

  const bool unchanged = link.remembered_valid && link.remembered_address == write_address &&
                         count <= link.remembered_count &&
                         std::equal(part.begin(), part.end(), link.remembered.begin());
  if (unchanged) return 0;
  EepromDownload(frame, link, part, static_cast<uint16_t>(write_address));
  // Remembered whatever the download came to: a failed one is repeated only when the
  // program changes.
  std::copy(part.begin(), part.end(), link.remembered.begin());
  link.remembered_count = count;
  link.remembered_address = static_cast<uint16_t>(write_address);
  link.remembered_valid = true;
  return 0;
}

}  // namespace morva
