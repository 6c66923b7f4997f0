// The disassembly window (Alt-D): the chip's memory as it is now, read 64 bytes at a
// time, listed as instructions from an address (the program's start unless the user
// types another, or a label), in a window that looks like the help viewer's. Every byte
// that differs from the assembled program is marked, so the window is the quick check
// that the chip holds what the listing says; bytes outside the program are shown but
// not compared.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "assembler/assembler.h"
#include "frame/frame.h"
#include "frame/messages.h"
#include "frame/palette.h"
#include "target/target.h"

namespace morva {

constexpr int kDisassemblyRows = 12;  // instructions the window shows at a time
constexpr size_t kDisassemblyBlockBytes = 64;
constexpr size_t kDisassemblyEntryMax = 16;  // characters of a typed address or label

// Window attributes: the help viewer's, and two for the comparison.
constexpr uint8_t kDisassemblyAttribute = kBlackOnGrey;
constexpr uint8_t kDisassemblyCaptionAttribute = kBlueOnGrey;
constexpr uint8_t kDisassemblyChangedAttribute = kWhiteOnRed;
constexpr uint8_t kDisassemblyOutsideAttribute = kDarkGreyOnGrey;  // not compared

// Reads `bytes.size()` (at most 64) bytes of the chip's memory from `address`; returns
// false when the chip did not answer.
using ChipMemoryReader = std::function<bool(uint16_t address, std::span<uint8_t> bytes)>;

// What one byte of a line is, compared with the assembled program.
enum class ByteComparison : uint8_t { kAsAssembled, kChanged, kOutsideProgram, kUnread };

struct DisassemblyLine {
  uint16_t address{0};
  uint8_t length{1};
  std::array<uint8_t, 5> bytes{};
  std::array<ByteComparison, 5> comparison{};
  std::string text;  // mnemonic and operand, or empty when the bytes could not be read
  bool Changed() const;
};

// The chip's memory as far as the window has read it, in aligned 64-byte blocks, each
// read once while the window is open.
class ChipMemoryCache {
 public:
  explicit ChipMemoryCache(ChipMemoryReader reader) : reader_(std::move(reader)) {}
  // The byte at `address`, or nothing when its block could not be read.
  std::optional<uint8_t> Byte(uint16_t address);
  int reads() const { return reads_; }

 private:
  struct Block {
    bool read{false};
    std::array<uint8_t, kDisassemblyBlockBytes> bytes{};
  };
  ChipMemoryReader reader_;
  std::map<uint16_t, Block> blocks_;
  int reads_{0};
};

// The assembled program to compare with: its address ranges.
class ProgramImage {
 public:
  ProgramImage() = default;
  explicit ProgramImage(std::vector<ProgramRange> ranges) : ranges_(std::move(ranges)) {}
  // The byte the program puts at `address`, or nothing outside it.
  std::optional<uint8_t> Byte(uint16_t address) const;
  // The instruction starts of the program's code just before `address`, found by
  // decoding its range from the start: the start of the instruction that ends at
  // `address`, or nothing.
  std::optional<uint16_t> InstructionBefore(uint16_t address) const;

 private:
  std::vector<ProgramRange> ranges_;
};

// Decodes the line at `address` from the chip's bytes and compares them with the image.
DisassemblyLine DisassembleChipLine(ChipMemoryCache& chip, const ProgramImage& image,
                                    uint16_t address);

// The window's state and keys; drawing and the modal loop are separate so that tests can
// drive it key by key.
class DisassemblyWindow {
 public:
  DisassemblyWindow(Frame& frame, ChipMemoryReader reader, ProgramImage image,
                    const AssemblerState* labels, uint16_t start);

  // Draws the frame, its captions and the lines from the first address.
  void Draw();
  // Acts on one key; returns false when the window is to close (Esc).
  bool HandleKey(uint16_t code);

  uint16_t first_address() const { return first_; }
  const std::vector<DisassemblyLine>& lines() const { return lines_; }
  int chip_reads() const { return chip_.reads(); }

 private:
  void Layout();  // decodes the lines from first_
  void MoveTo(uint16_t address);
  void LineDown(int count);
  void LineUp(int count);
  uint16_t PreviousStart(uint16_t address);
  void ShowExplanation();

  Frame& frame_;
  ChipMemoryCache chip_;
  ProgramImage image_;
  const AssemblerState* labels_;
  uint16_t start_;
  uint16_t first_;
  std::vector<uint16_t> history_;  // first addresses scrolled down from, for Up
  std::vector<DisassemblyLine> lines_;
  std::string entry_;               // an address or label being typed
  std::optional<Message> refusal_;  // why the last entry was not taken, until a key
};

// Opens the window at `start`, runs it until Esc and puts back what was under it.
void ShowDisassemblyWindow(Frame& frame, ChipMemoryReader reader, ProgramImage image,
                           const AssemblerState* labels, uint16_t start);

}  // namespace morva
