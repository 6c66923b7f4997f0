// The built-in two-pass 68HC11 assembler. The editor calls AssembleText with the main
// text; pass 1 defines the labels and writes one compact text record per statement
// into the record blocks, pass 2 (only after an error-free pass 1) turns the records
// into the ObjectImage and writes the listing into the listing area it is given.
// Errors are counted, kept in the state and returned; the editor shows the first four
// in the INFO box.
//
// The ObjectImage is the 68HC11's address space: every byte pass 2 places stands at its
// own address, and the address ranges that hold bytes are listed in the order they
// were written. A program may have as many ranges as it likes (code in the EEPROM and
// its reset vector at $FFFE); nothing fills the gaps between them.
//
// All of the assembler's data lives in one AssemblerState, owned by the application
// object (or by a test or the command-line assembler) and kept between calls. What it
// reaches outside that state is an AssemblerWorld: the two areas it writes and the
// fatal exit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "assembler/errors.h"
#include "assembler/opcode_table.h"
#include "frame/buffers.h"
#include "frame/messages.h"

namespace morva {

constexpr size_t kAddressSpaceSize = 0x10000;
constexpr size_t kLabelNameBufferSize = 15000;
// Record blocks. The two extra blocks hold, with block 0, the records of any main text
// the editor loads (60,000 bytes): a record takes at most twice the bytes of its line
// ("!ABY" and a line feed give a 10-byte record), comments are never kept, and a
// block is closed before a record that would pass its end.
constexpr size_t kFirstBlockSize = 15000;
constexpr size_t kFirstBlockSoftLimit = 14744;
constexpr size_t kExtraBlockSize = 60000;
constexpr size_t kBlockOverrunMargin = 200;
constexpr size_t kRecordLineNumberSize = 4;
constexpr int kRecordBlockCount = 3;
constexpr int kLabelCapacity = 300;
constexpr int kSymbolBucketBits = 9;
constexpr int kIncludeDepthLimit = 10;
constexpr size_t kIncludeCacheEntriesOffset = 128;
constexpr size_t kIncludeCacheHeaderSize = 32;  // length, reserved, name
constexpr size_t kIncludeCacheNameSize = 24;
constexpr size_t kIncludeFileMax = 65520;
constexpr size_t kMnemonicBufferSize = 10;
constexpr size_t kLineSearchLimit = 256;
constexpr int kErrorLinesShown = 4;

// Returns the text of an error number as the INFO box shows it (code page 437), in the
// language, or the number itself for a number beyond the table.
std::string ErrorText(int number, Language language = Language::kGerman);
// Returns the same text in UTF-8, for terminals and log files.
std::string ErrorTextUtf8(int number, Language language = Language::kGerman);

// One reported error, as the INFO box and morva-asm show it.
struct AssemblerError {
  int line{0};                     // line number as the INFO box shows it (counted from 1)
  ErrorNumber number{kErrorNone};  // its row of kErrorTable
  std::string file;                // the included file's name as written, empty for the main text
};

// One address range of the ObjectImage that holds bytes: `length` bytes from `start`.
struct ObjectRange {
  uint16_t start{0};
  uint32_t length{0};
};

struct AssemblerState {
  // Buffers of the one-time set-up, kept for the whole run.
  bool set_up_done{false};
  // The address space; only the bytes of the ranges below are meaningful.
  std::unique_ptr<uint8_t[]> object_memory;
  std::unique_ptr<uint8_t[]> label_names;
  std::array<std::unique_ptr<uint8_t[]>, kRecordBlockCount> blocks;
  std::array<size_t, kRecordBlockCount> block_sizes{};
  // Size of the two extra record blocks; the command-line assembler raises it for
  // sources larger than the editor loads.
  size_t extra_block_size{kExtraBlockSize};

  // Results of the last assembly that ran pass 2.
  std::vector<ObjectRange> ranges;    // in the order pass 2 wrote them
  size_t placed_bytes{0};             // bytes pass 2 placed, the result of AssembleText
  uint16_t image_start{0};            // lowest address that holds a byte
  size_t image_length{0};             // from the lowest to the highest address holding a byte
  std::vector<uint8_t> filled_image;  // those bytes, $FF in the gaps between the ranges

  // Results of every assembly.
  std::vector<AssemblerError> errors;  // every error of the last assembly, in order
  int error_count{0};
  bool blocks_exhausted{false};  // the last assembly ended because its records filled all blocks
  int last_pass{0};  // the last pass the last assembly ran: 2 when it wrote image and listing

  // Where included files are opened: empty for the current directory, else a directory
  // path with a trailing '/'.
  std::string include_directory;
  // Nonzero: the listing goes into listing_buffer of this size instead of the world's
  // listing area (the command-line assembler wants the listing of large sources whole).
  size_t own_listing_size{0};
  std::vector<uint8_t> listing_buffer;
  // False: pass 2 writes no listing (the command-line assembler without -l).
  bool listing_enabled{true};
  // True: pass 1 notes where each line of the main text begins, in main_line_starts.
  bool note_line_starts{false};
  std::vector<uint32_t> main_line_starts;

  // Include cache state; the cache itself is the world's include cache.
  bool include_cache_ready{false};
  size_t include_next_free{kIncludeCacheEntriesOffset};

  // The highest record block obtained so far; blocks are kept for later assemblies.
  int extra_blocks{0};

  // Symbol table of the last assembly: the debugger looks labels up in it.
  int label_count{0};
  std::array<uint16_t, kLabelCapacity> hash_words{};
  // The labels of each bucket of hash words: the last defined, then the one before.
  std::array<int16_t, size_t{1} << kSymbolBucketBits> bucket_first{};
  std::array<int16_t, kLabelCapacity> bucket_next{};
  std::array<uint16_t, kLabelCapacity> label_values{};
  std::array<uint16_t, kLabelCapacity> label_name_offsets{};
  size_t label_names_end{0};

  // Bytes of the listing area that may hold something other than a line feed: the area
  // is reset only up to here. Unknown (all of it) until a listing has been written.
  const uint8_t* listing_area_written{nullptr};
  size_t listing_dirty_end{SIZE_MAX};

  // The main text as read: a copy followed by two line feeds, so that every scan of a
  // line stops inside the buffer. A caller whose text is followed by two line feeds
  // already says so, and the text is read where it is.
  std::vector<uint8_t> main_text;
  bool text_ends_in_line_feeds{false};
  // False: ObjectImageBytes stays empty (the command-line assembler without -b).
  bool fill_image{true};
};

// What an assembly reaches outside its state. The editor gives the WorkArea's
// ListingArea and IncludeCache and the program's fatal exit; the command-line assembler
// buffers of its own and an exit that prints the message.
struct AssemblerWorld {
  // Where pass 2 writes the listing; unused while the state keeps its own listing or
  // writes none.
  std::span<uint8_t> listing;
  // Where included texts are kept between assemblies (kIncludeCacheSize bytes), until
  // MarkIncludeCacheUninitialised.
  std::span<uint8_t> include_cache;
  // Ends the program with a message of the table when memory is missing or the records
  // are found damaged. It does not come back (should it, the process aborts).
  std::function<void(Message)> fatal_exit;
};

// The world inside the program: the WorkArea's ListingArea and IncludeCache, and the
// program's fatal exit.
AssemblerWorld WorkAreaWorld(WorkArea& work_area, std::function<void(Message)> fatal_exit);

// What one assembly gives back.
struct AssemblyResult {
  // The number of bytes placed in the ObjectImage, or 0 when pass 1 found errors or the
  // records did not fit their blocks.
  int placed_bytes{0};
  // Every error of the assembly in order (the state's errors).
  std::span<const AssemblerError> errors;
};

// Assembles `length` bytes of source at `text`: writes the ObjectImage and the listing
// (into world.listing unless the state has its own) and returns the bytes placed and
// the errors, which the state keeps too.
AssemblyResult AssembleText(const AssemblerWorld& world, AssemblerState& state, const uint8_t* text,
                            size_t length);

// Marks the include cache as not set up, so that the next include starts it empty, and
// the listing area as unknown; called whenever the WorkArea is cleared.
void MarkIncludeCacheUninitialised(AssemblerState& state);

// Returns the listing area the last pass 2 wrote (the world's listing or the state's
// own buffer).
std::span<const uint8_t> AssemblerListing(const AssemblerWorld& world, const AssemblerState& state);

// Returns the ObjectImage of the last assembly that ran pass 2 from its lowest to its
// highest byte, $FF in the gaps between its ranges.
std::span<const uint8_t> ObjectImageBytes(const AssemblerState& state);

// Returns the address ranges of the last assembly that ran pass 2, in the order they
// were written (ascending unless an ORG went back, which is error 30).
inline std::span<const ObjectRange> ObjectImageRanges(const AssemblerState& state) {
  return state.ranges;
}

// Returns the bytes of one range.
std::span<const uint8_t> ObjectRangeBytes(const AssemblerState& state, const ObjectRange& range);

// Returns the lowest address that holds a byte.
inline uint16_t ObjectImageStart(const AssemblerState& state) {
  return state.image_start;
}

}  // namespace morva
