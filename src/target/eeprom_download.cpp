// After each assembly the part of the program that lies in the EEPROM's user area (the
// EEPROM above the talker's page) is written into the chip, through the EEPROM writer
// routine the talker loads and calls, unless the chip is known to hold it already; the
// range is then read back with the memory reader, and only what was read back counts
// as known. What cannot be written, and a download that failed, is said in the INFO box.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "frame/notices.h"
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

// "$B600-$B6FF" and the rest of an INFO line about the bytes from `first` up to `end`.
std::string RangeText(uint32_t first, uint32_t end, std::string_view what) {
  char text[64];
  std::snprintf(text, sizeof text, "$%04X-$%04X %.*s", first, end - 1,
                static_cast<int>(what.size()), what.data());
  return text;
}

// Prints the next character of the progress text at the cursor, while there is one.
void ShowProgressCharacter(Frame& frame, TargetLink& link) {
  if (link.progress_position >= kProgressText.size()) return;
  VideoMemory& video = frame.video();
  PutText(video, video.cursor_column, video.cursor_row, frame.text_attribute,
          kProgressText.substr(link.progress_position++, 1));
}

// Keeps what the chip reported at `address` when the address lies in the remembered copy.
void Remember(TargetLink& link, uint32_t address, uint8_t value) {
  if (address < link.remembered_address) return;
  const size_t index = address - link.remembered_address;
  if (index >= kRememberedCopyBytes) return;
  link.remembered[index] = value;
  link.remembered_known[index] = true;
}

// Forgets the bytes from `address` on for `count` bytes.
void Forget(TargetLink& link, uint32_t address, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (address + i < link.remembered_address) continue;
    const size_t index = address + i - link.remembered_address;
    if (index < kRememberedCopyBytes) link.remembered_known[index] = false;
  }
}

// Whether the chip is known to hold `bytes` from `address` on.
bool ChipHolds(const TargetLink& link, uint32_t address, std::span<const uint8_t> bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (address + i < link.remembered_address) return false;
    const size_t index = address + i - link.remembered_address;
    if (index >= kRememberedCopyBytes || !link.remembered_known[index] ||
        link.remembered[index] != bytes[i]) {
      return false;
    }
  }
  return true;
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
    PutText(video, 60, 20, frame.text_attribute,
            MessageText(Message::kEepromNotLoaded, frame.language));
    WaitTickBoundaries(frame, link, port, 5);
    return 1;
  }
  SendByte(link, port, static_cast<uint8_t>(address & 0xFF));
  SendByte(link, port, static_cast<uint8_t>(address >> 8));
  SendByte(link, port, static_cast<uint8_t>(block.size()));
  uint8_t reply = 0;
  if (ReceiveByte(frame, link, port, reply, kReplyTimeoutTicks) != 0) return 1;
  SendByte(link, port, block[0]);
  for (size_t k = 1; k < block.size(); ++k) {
    SendByte(link, port, block[k]);
    // The read-back of the byte before: what its cell now holds.
    if (ReceiveByte(frame, link, port, reply, kReplyTimeoutTicks) != 0) return 1;
    Remember(link, address + k - 1u, reply);
    if (++progress_bytes % kBytesPerProgressCharacter == 0) ShowProgressCharacter(frame, link);
  }
  // The last byte's read-back is awaited too: a command sent while the writer still
  // programs it would overrun the chip's receiver.
  if (ReceiveByte(frame, link, port, reply, kReplyTimeoutTicks) != 0) return 1;
  Remember(link, address + block.size() - 1u, reply);
  WaitTickBoundary(frame, link, port);
  FlushPort(link, port);
  return 0;
}

// Reads the range back and keeps what the chip holds; 0, or 1 when it could not.
int ReadBack(Frame& frame, TargetLink& link, uint32_t address, size_t count) {
  std::vector<uint8_t> bytes(count);
  for (size_t offset = 0; offset < count; offset += kReaderCountMax) {
    const size_t part = std::min(kReaderCountMax, count - offset);
    std::span<uint8_t> destination(bytes.data() + offset, part);
    if (ReadChipMemory(frame, link, static_cast<uint16_t>(address + offset), destination) != 0) {
      return 1;
    }
  }
  for (size_t i = 0; i < count; ++i) Remember(link, address + i, bytes[i]);
  return 0;
}

// Writes the program's bytes in the user's RAM with the RAM writer and reads them back;
// a range that read back wrong, or could not be written, gets an INFO line. Returns the
// next INFO row; `answered` becomes false when the chip stopped answering.
int WriteRam(Frame& frame, TargetLink& link, std::span<const ProgramRange> ranges,
             std::span<const KeptByte> kept, int info_row, bool& answered) {
  std::vector<uint8_t> ram(kUserRamEnd, 0);
  std::vector<bool> used(kUserRamEnd, false);
  uint32_t first = kUserRamEnd;
  uint32_t end = 0;
  for (const ProgramRange& range : ranges) {
    for (size_t i = 0; i < range.bytes.size() && range.address + i < kUserRamEnd; ++i) {
      const uint32_t address = range.address + static_cast<uint32_t>(i);
      ram[address] = range.bytes[i];
      used[address] = true;
      first = std::min(first, address);
      end = std::max(end, address + 1);
    }
  }
  if (first >= end) return info_row;
  for (const KeptByte& byte : kept) {
    if (byte.address >= first && byte.address < end) ram[byte.address] = byte.value;
  }
  std::span<const uint8_t> image = RamWriterImage();
  const size_t room = kLoadAreaEnd + 1u - kLoadArea - image.size();
  bool written = true;
  for (uint32_t at = first; at < end && written; at += static_cast<uint32_t>(room)) {
    const size_t count = std::min<size_t>(room, end - at);
    std::vector<uint8_t> writer(image.begin(), image.end());
    writer[kRamWriterDestinationOffset] = static_cast<uint8_t>(at >> 8);
    writer[kRamWriterDestinationOffset + 1] = static_cast<uint8_t>(at & 0xFF);
    writer[kRamWriterCountOffset] = static_cast<uint8_t>(count);
    writer.insert(writer.end(), ram.begin() + at, ram.begin() + at + count);
    written = LoadRoutine(frame, link, writer) == 0;
  }
  std::vector<uint8_t> back(end - first);
  const bool verified =
      written && ReadChipMemory(frame, link, static_cast<uint16_t>(first), back) == 0;
  link.talker_answering = answered = verified;
  size_t first_wrong = end;
  size_t last_wrong = 0;
  for (uint32_t address = first; address < end; ++address) {
    if (used[address] && (!verified || back[address - first] != ram[address])) {
      first_wrong = std::min<size_t>(first_wrong, address);
      last_wrong = address;
    }
  }
  if (first_wrong >= end) return info_row;
  return PutInfoLine(
      frame, info_row,
      RangeText(static_cast<uint32_t>(first_wrong), static_cast<uint32_t>(last_wrong + 1),
                MessageText(verified ? Message::kRangeReadBackWrong : Message::kRangeNoAnswer,
                            frame.language)));
}

}  // namespace

int ReadChipMemory(Frame& frame, TargetLink& link, uint16_t address,
                   std::span<uint8_t> destination) {
  if (destination.empty() || destination.size() > kReaderCountMax) return 1;
  std::span<const uint8_t> image = MemoryReaderImage();
  std::vector<uint8_t> reader(image.begin(), image.end());
  reader[kReaderAddressOffset] = static_cast<uint8_t>(address >> 8);
  reader[kReaderAddressOffset + 1] = static_cast<uint8_t>(address & 0xFF);
  reader[kReaderCountOffset] = static_cast<uint8_t>(destination.size() & 0xFF);
  if (LoadRoutine(frame, link, reader) != 0) return 1;
  for (uint8_t& byte : destination) {
    if (ReceiveByte(frame, link, frame.com_port, byte, kReplyTimeoutTicks) != 0) return 1;
  }
  return 0;
}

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
  link.remembered_known.fill(false);
}

DownloadOutcome DownloadAfterAssembly(Frame& frame, TargetLink& link, uint16_t first_address,
                                      std::span<const uint8_t> object, int info_row) {
  const ProgramRange range{first_address, object};
  return DownloadAfterAssembly(frame, link, std::span<const ProgramRange>(&range, 1), info_row);
}

void RememberChipBytes(TargetLink& link, uint16_t address, std::span<const uint8_t> bytes) {
  for (size_t i = 0; i < bytes.size(); ++i)
    Remember(link, address + static_cast<uint32_t>(i), bytes[i]);
}

DownloadOutcome DownloadAfterAssembly(Frame& frame, TargetLink& link,
                                      std::span<const ProgramRange> ranges, int info_row,
                                      std::span<const KeptByte> kept) {
  if (!frame.TargetPresent() || ranges.empty() || ranges.front().bytes.empty())
    return DownloadOutcome::kNothingToWrite;
  const uint8_t layout_nibble = link.target_config & 0xF0;
  const EepromLayout* layout = nullptr;
  if (layout_nibble == 0x00) {
    layout = &kLowEeprom;
  } else if (layout_nibble == 0xF0) {
    layout = &kHighEeprom;
  } else {
    return DownloadOutcome::kNothingToWrite;
  }
  if (link.remembered_address != layout->user_first) {
    ForgetChipContents(link);
    link.remembered_address = static_cast<uint16_t>(layout->user_first);
  }
  // Bytes below the user area (the talker's page, or RAM) and past the EEPROM's end
  // are never written; each such range is said.
  uint32_t write_address = layout->end;  // the lowest and highest byte inside the user area
  uint32_t write_end = layout->user_first;
  // The user's RAM ($0000-$004F) is written after each assembly, whatever it held.
  bool ram_answered = true;
  info_row = WriteRam(frame, link, ranges, kept, info_row, ram_answered);
  if (!ram_answered) return DownloadOutcome::kNoAnswer;
  for (const ProgramRange& range : ranges) {
    const uint32_t program_end = range.address + static_cast<uint32_t>(range.bytes.size());
    const uint32_t start = std::max<uint32_t>(range.address, kUserRamEnd);
    if (start < layout->user_first && start < program_end) {
      const uint32_t end = std::min(program_end, layout->user_first);
      if (start < layout->first) {
        info_row = PutInfoLine(frame, info_row,
                               RangeText(start, std::min(end, layout->first),
                                         MessageText(Message::kRangeNotInEeprom, frame.language)));
      }
      if (end > layout->first) {
        info_row =
            PutInfoLine(frame, info_row,
                        RangeText(std::max<uint32_t>(start, layout->first), end,
                                  MessageText(Message::kRangeInTalkersPage, frame.language)));
      }
    }
    if (program_end > layout->end) {
      info_row = PutInfoLine(frame, info_row,
                             RangeText(std::max<uint32_t>(start, layout->end), program_end,
                                       MessageText(Message::kRangePastEeprom, frame.language)));
    }
    const uint32_t inside_start = std::max<uint32_t>(start, layout->user_first);
    const uint32_t inside_end = std::min(program_end, layout->end);
    if (inside_start < inside_end) {
      write_address = std::min(write_address, inside_start);
      write_end = std::max(write_end, inside_end);
    }
  }
  // The part that is written: a program that starts inside the user area is written at
  // its own address.
  if (write_address >= write_end) return DownloadOutcome::kNothingToWrite;
  const size_t count = write_end - write_address;
  std::vector<uint8_t> bytes(count, 0xFF);
  for (const ProgramRange& range : ranges) {
    for (size_t i = 0; i < range.bytes.size(); ++i) {
      const uint32_t address = range.address + static_cast<uint32_t>(i);
      if (address >= write_address && address < write_end)
        bytes[address - write_address] = range.bytes[i];
    }
  }
  for (const KeptByte& byte : kept) {
    if (byte.address >= write_address && byte.address < write_end)
      bytes[byte.address - write_address] = byte.value;
  }
  const std::span<const uint8_t> part(bytes);
  if (ChipHolds(link, write_address, part)) return DownloadOutcome::kAlreadyOnChip;

  // Only bytes read back from the chip count from here on.
  Forget(link, write_address, count);
  const bool written = EepromDownload(frame, link, part, static_cast<uint16_t>(write_address)) == 0;
  // After a failure nothing more is sent: a writer still waiting for its bytes would
  // program whatever came as data, until its own time-out ends it.
  if (written && ReadBack(frame, link, write_address, count) != 0)
    Forget(link, write_address, count);
  link.talker_answering = written;
  // The range of the bytes the chip is not known to hold as they should be.
  size_t first_wrong = count;
  size_t last_wrong = 0;
  for (size_t i = 0; i < count; ++i) {
    if (!ChipHolds(link, write_address + i, part.subspan(i, 1))) {
      first_wrong = std::min(first_wrong, i);
      last_wrong = i;
    }
  }
  if (first_wrong < count) {
    PutInfoLine(
        frame, info_row,
        RangeText(write_address + first_wrong, write_address + last_wrong + 1,
                  MessageText(written ? Message::kRangeReadBackWrong : Message::kRangeNoAnswer,
                              frame.language)));
  }
  if (!written) return DownloadOutcome::kNoAnswer;
  return first_wrong < count ? DownloadOutcome::kReadBackWrong : DownloadOutcome::kWritten;
}

}  // namespace morva
