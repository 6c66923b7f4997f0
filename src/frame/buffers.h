// The large blocks obtained once at start: the two SourceBuffers and the WorkArea
// with its fixed regions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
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

  // Obtains the block afresh, laid out for an empty text: kSourceBufferSize zero bytes
  // with an LF at 1, the text from kSourceTextStart, room for a load up to
  // kSourceBufferLimit. Throws std::bad_alloc when the heap has no room.
  void Obtain() {
    block.assign(kSourceBufferSize, 0);
    block[1] = '\n';
    text_start = kSourceTextStart;
    limit = kSourceBufferLimit;
  }
  // Obtains the block unless it is there (a frame built without start-up has none).
  void ObtainIfMissing() {
    if (block.size() < kSourceBufferSize) Obtain();
  }
};

constexpr size_t kIncludeCacheOffset = 0;
constexpr size_t kIncludeCacheSize = 10000;
constexpr size_t kRecentFilesOffset = 10000;
constexpr size_t kRecentFilesSize = 1000;
constexpr size_t kReservedOffset = 11000;
constexpr size_t kScreenSaveAreaOffset = 12000;
constexpr size_t kScreenSaveAreaSize = 4000;
constexpr size_t kWorkAreaSize = 50000;
constexpr size_t kClipboardAreaOffset = 25000;
constexpr size_t kClipboardAreaSize = 25000;
// The ListingArea is a block of its own beside the WorkArea's 50000 bytes (whose offsets
// 16000 to 24999 it once took), large enough that the listing of any source the editor
// loads (60,000 bytes) fits whole: one line feed per line, at most one code line per
// five bytes of text with its address (five characters), and two digits for each of
// the 65,536 bytes a program can place.
constexpr size_t kListingSourceMax = 60000;
constexpr size_t kListingAreaSize = 2 * kListingSourceMax + 2 * 65536 + 16;

// Releases a block obtained with calloc.
struct FreeBlock {
  void operator()(uint8_t* block) const { std::free(block); }
};

struct WorkArea {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kWorkAreaSize, 0);
  // The ListingArea, obtained (zeroed) at its first use, so that a program that never
  // lists (the command-line assembler) never maps it; null when memory is missing
  // (start-up then ends the program).
  std::unique_ptr<uint8_t[], FreeBlock> listing;
  // End of the clipboard's content (offset); empty when equal to kClipboardAreaOffset.
  size_t clipboard_end{kClipboardAreaOffset};

  uint8_t* IncludeCache() { return bytes.data() + kIncludeCacheOffset; }
  uint8_t* RecentFiles() { return bytes.data() + kRecentFilesOffset; }
  uint8_t* ScreenSaveArea() { return bytes.data() + kScreenSaveAreaOffset; }
  uint8_t* ListingArea() {
    if (!listing) listing.reset(static_cast<uint8_t*>(std::calloc(kListingAreaSize, 1)));
    return listing.get();
  }
  uint8_t* ClipboardArea() { return bytes.data() + kClipboardAreaOffset; }
};

}  // namespace morva
