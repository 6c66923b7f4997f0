// The large blocks obtained once at start: the two SourceBuffers and the WorkArea
// with its fixed regions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morva {

constexpr size_t kSourceBufferSize = 15000;
constexpr size_t kSourceBufferLimit = 14980;
constexpr size_t kSourceTextStart = 2;

// A text block: a zero byte, an LF, then the text. Offsets are from the block start.
struct SourceBuffer {
  std::vector<uint8_t> block;
  size_t text_start{kSourceTextStart};
  // Capacity for a load and end of the area that Clear writes; while the SideBuffer
  // is current, the MainBuffer's limit holds the end of the main text.
  size_t limit{kSourceBufferLimit};

  uint8_t* data() { return block.data(); }
  const uint8_t* data() const { return block.data(); }
};

constexpr size_t kWorkAreaSize = 50000;
constexpr size_t kIncludeCacheOffset = 0;
constexpr size_t kIncludeCacheSize = 10000;
constexpr size_t kRecentFilesOffset = 10000;
constexpr size_t kRecentFilesSize = 1000;
constexpr size_t kReservedOffset = 11000;
constexpr size_t kScreenSaveAreaOffset = 12000;
constexpr size_t kScreenSaveAreaSize = 4000;
constexpr size_t kListingAreaOffset = 16000;
constexpr size_t kListingAreaSize = 9000;
constexpr size_t kListingLimitOffset = kListingAreaOffset + kListingAreaSize;
constexpr size_t kClipboardAreaOffset = 25000;
constexpr size_t kClipboardAreaSize = 25000;

struct WorkArea {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kWorkAreaSize, 0);
  // End of the clipboard's content (offset); empty when equal to kClipboardAreaOffset.
  size_t clipboard_end{kClipboardAreaOffset};

  uint8_t* IncludeCache() { return bytes.data() + kIncludeCacheOffset; }
  uint8_t* RecentFiles() { return bytes.data() + kRecentFilesOffset; }
  uint8_t* ScreenSaveArea() { return bytes.data() + kScreenSaveAreaOffset; }
  uint8_t* ListingArea() { return bytes.data() + kListingAreaOffset; }
  uint8_t* ListingLimit() { return bytes.data() + kListingLimitOffset; }
  uint8_t* ClipboardArea() { return bytes.data() + kClipboardAreaOffset; }
};

constexpr size_t kRememberedCopySize = 2048;

}  // namespace morva
