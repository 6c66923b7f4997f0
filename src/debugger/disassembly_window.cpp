/*
 * Shows the chip's memory as a scrolling listing and marks each byte against the assembled
 * program. Bytes come through ChipMemoryCache, which asks the chip for a block when an address in
 * it is first wanted; DisassembleChipLine decodes them and compares them with ProgramImage. The
 * window holds its first address, the lines laid out from there and the first addresses it
 * scrolled past, so a change of first_ needs a Layout before the next Draw. ShowDisassemblyWindow
 * saves the screen, alternates Draw and HandleKey until a key ends the window, and puts the screen
 * back.
 */
#include "debugger/disassembly_window.h"

#include <algorithm>
#include <cstdio>

#include "debugger/address_entry.h"
#include "debugger/disassembler.h"
#include "frame/key_codes.h"
#include "frame/screen.h"
#include "platform/cp437.h"

namespace morva {

namespace {

// The help viewer's window: a double frame from (12, 5) to (70, 18), 12 rows inside.
constexpr int kWindowLeft = 12;
constexpr int kWindowTop = 5;
constexpr int kWindowRight = 70;
constexpr int kWindowBottom = 18;
constexpr int kWindowColumns = kWindowRight - kWindowLeft + 1;
constexpr int kWindowRows = kWindowBottom - kWindowTop + 1;
constexpr int kTextLeft = 13;
constexpr int kTextTop = 6;
constexpr int kTextColumns = 56;
constexpr int kCaptionColumn = 17;
constexpr int kTitleColumn = 30;
constexpr int kHelpCaptionColumn = 58;
// 70 - 2 - 30 gives 38 cells, columns 30 to 67, so a long title or entry cannot overwrite the
// frame's right corner.
constexpr size_t kTitleCells = kWindowRight - 2 - kTitleColumn;

// A line: the mark, the address, then the bytes from column 7 and the text from 22.
constexpr int kAddressOffset = 1;
constexpr int kBytesOffset = 7;
constexpr int kTextOffset = 22;
// Reached by the bit branches on Y: prebyte, opcode, offset, mask and branch offset.
constexpr size_t kLongestInstruction = 5;

constexpr int64_t kIdleWaitMilliseconds = 1000;

// Clears the low address bits to get a block's start, which works only while the block size is a
// power of two. With 64 bytes, $1234 would give $1200.
constexpr uint16_t kBlockMask = static_cast<uint16_t>(~(kDisassemblyBlockBytes - 1));

uint8_t ByteAttribute(ByteComparison comparison) {
  switch (comparison) {
    case ByteComparison::kChanged:
      return kDisassemblyChangedAttribute;
    case ByteComparison::kOutsideProgram:
    case ByteComparison::kUnread:
      return kDisassemblyOutsideAttribute;
    case ByteComparison::kAsAssembled:
      break;
  }
  return kDisassemblyAttribute;
}

// The screen takes one CP437 byte a cell. Converting before any cutting or padding makes string
// lengths count cells, which UTF-8 would not.
std::string ScreenText(Message message, Language language) {
  const std::vector<uint8_t> cells = Utf8ToCp437(MessageText(message, language));
  return std::string(cells.begin(), cells.end());
}

// Waits for one key without spinning, as the other dialogs do.
uint16_t WaitForKey(Frame& frame) {
  while (!frame.console.KeyWaiting()) {
    frame.console.WaitUntil(frame.clock.NowMilliseconds() + kIdleWaitMilliseconds);
  }
  return frame.console.ReadKey().code;
}

}  // namespace

bool DisassemblyLine::Changed() const {
  return std::any_of(comparison.begin(), comparison.begin() + length,
                     [](ByteComparison c) { return c == ByteComparison::kChanged; });
}

std::optional<uint8_t> ChipMemoryCache::Byte(uint16_t address) {
  const auto start = static_cast<uint16_t>(address & kBlockMask);
  // An entry is inserted only when the block has none, so `fresh` holds for the first request
  // alone. A failed read stays in the map too: later calls for that block return nothing without
  // asking the chip again.
  auto [it, fresh] = blocks_.try_emplace(start);
  Block& block = it->second;
  if (fresh) {
    ++reads_;
    block.read = reader_(start, block.bytes);
  }
  if (!block.read) return std::nullopt;
  return block.bytes[address - start];
}

std::optional<uint8_t> ProgramImage::Byte(uint16_t address) const {
  for (const ProgramRange& range : ranges_) {
    // Comparing the distance with the size, rather than working out the range's end, also holds
    // for a range that reaches $FFFF, whose end does not fit in 16 bits. Where ranges overlap, the
    // first one wins.
    if (address >= range.address && size_t{address} - range.address < range.bytes.size()) {
      return range.bytes[address - range.address];
    }
  }
  return std::nullopt;
}

// Instruction lengths vary, so code cannot be decoded backwards; this decodes from the range's
// start and returns the instruction that ends exactly at `address`. In a range at $B600 with
// lengths 2, 3 and 1, $B605 gives $B602. When `address` lies inside an instruction, the walk steps
// over it and finds nothing in that range.
std::optional<uint16_t> ProgramImage::InstructionBefore(uint16_t address) const {
  for (const ProgramRange& range : ranges_) {
    // A range's first address has nothing before it there, but the address just past its last byte
    // is let through, so that the last instruction can be found.
    if (address <= range.address || size_t{address} - range.address > range.bytes.size()) continue;
    size_t at = 0;
    const size_t end = address - range.address;
    while (at < end) {
      const DisassembledInstruction instruction =
          Disassemble(static_cast<uint16_t>(range.address + at), range.bytes.subspan(at));
      const size_t next = at + std::max<size_t>(instruction.length, 1);
      if (next == end) return static_cast<uint16_t>(range.address + at);
      at = next;
    }
  }
  return std::nullopt;
}

DisassemblyLine DisassembleChipLine(ChipMemoryCache& chip, const ProgramImage& image,
                                    uint16_t address) {
  DisassemblyLine line;
  line.address = address;
  std::array<uint8_t, kLongestInstruction> bytes{};
  size_t readable = 0;
  // The bytes up to the address space's end; an unread byte ends them.
  while (readable < kLongestInstruction && address + readable <= 0xFFFF) {
    const auto byte = chip.Byte(static_cast<uint16_t>(address + readable));
    if (!byte) break;
    bytes[readable++] = *byte;
  }
  if (readable == 0) {
    // Draw shows the no-answer row on this one mark, so it must be set whenever not even the first
    // byte could be read.
    line.comparison[0] = ByteComparison::kUnread;
    return line;
  }
  // Only the bytes that were read are passed on. If two bytes of a three-byte instruction are
  // readable, the line becomes a single FCB byte instead of showing an operand made of zeros.
  const DisassembledInstruction instruction =
      Disassemble(address, std::span<const uint8_t>(bytes.data(), readable));
  line.length = std::max<uint8_t>(instruction.length, 1);
  line.text = instruction.text;
  for (size_t k = 0; k < line.length; ++k) {
    line.bytes[k] = bytes[k];
    const auto expected = image.Byte(static_cast<uint16_t>(address + k));
    line.comparison[k] = !expected               ? ByteComparison::kOutsideProgram
                         : *expected == bytes[k] ? ByteComparison::kAsAssembled
                                                 : ByteComparison::kChanged;
  }
  return line;
}

// The constructor already reads the chip, as Layout fills the lines from chip_, image_ and first_.
// `labels` is kept as a pointer and used at each Enter, so what it points to must outlive the
// window.
DisassemblyWindow::DisassemblyWindow(Frame& frame, ChipMemoryReader reader, ProgramImage image,
                                     const AssemblerState* labels, uint16_t start)
    : frame_(frame),
      chip_(std::move(reader)),
      image_(std::move(image)),
      labels_(labels),
      start_(start),
      first_(start) {
  Layout();
}

void DisassemblyWindow::Layout() {
  lines_.clear();
  // Held in 32 bits so that it can reach $10000 and end the loop; 16 bits would wrap and list
  // $0000 after $FFFF. Near the top of memory there are therefore fewer lines than rows.
  uint32_t address = first_;
  for (int row = 0; row < kDisassemblyRows && address <= 0xFFFF; ++row) {
    lines_.push_back(DisassembleChipLine(chip_, image_, static_cast<uint16_t>(address)));
    address += lines_.back().length;
  }
}

void DisassemblyWindow::MoveTo(uint16_t address) {
  // The noted starts lead back from the old place and would send LineUp there after the jump.
  history_.clear();
  first_ = address;
  Layout();
}

void DisassemblyWindow::LineDown(int count) {
  // Stops when one line is left, which keeps lines_[1] valid. The layout is redone at each step
  // because the next one needs the new second line, and each first address passed is noted so that
  // LineUp can retrace the same lines.
  for (int i = 0; i < count && lines_.size() > 1; ++i) {
    history_.push_back(first_);
    first_ = lines_[1].address;
    Layout();
  }
}

uint16_t DisassemblyWindow::PreviousStart(uint16_t address) {
  if (!history_.empty()) {
    const uint16_t previous = history_.back();
    history_.pop_back();
    return previous;
  }
  // Above where the window opened: the program's own instruction starts where it has
  // code there, else the nearest byte that starts an instruction ending at the address.
  if (const auto in_program = image_.InstructionBefore(address)) return *in_program;
  // The nearest candidate wins: for $0100, $00FF is taken if it makes a line of one byte,
  // otherwise $00FE if it makes one of two, and so on. The second condition keeps the address from
  // going below zero.
  for (unsigned back = 1; back <= kLongestInstruction && back <= address; ++back) {
    const auto at = static_cast<uint16_t>(address - back);
    if (DisassembleChipLine(chip_, image_, at).length == back) return at;
  }
  // No start fits, so go up a single byte. LineUp calls this only while first_ is above 0, so the
  // subtraction cannot wrap.
  return static_cast<uint16_t>(address - 1);
}

void DisassemblyWindow::LineUp(int count) {
  // One layout after the loop is enough here, since PreviousStart works from the address and not
  // from the lines.
  for (int i = 0; i < count && first_ > 0; ++i) first_ = PreviousStart(first_);
  Layout();
}

void DisassemblyWindow::Draw() {
  VideoMemory& video = frame_.video();
  // Two bytes a cell, character and attribute. The whole box is put down on each call, which wipes
  // the former lines and a closed explanation.
  std::vector<uint8_t> box(2 * kWindowColumns * kWindowRows);
  BuildBox(kWindowColumns - 1, kWindowRows - 2, kDisassemblyAttribute, box.data());
  RestoreRectangle(video, kWindowLeft, kWindowTop, kWindowRight, kWindowBottom, box.data());
  const Language language = frame_.language;

  PutText(video, kCaptionColumn, kWindowTop, kDisassemblyCaptionAttribute, "ESC = EXIT");
  std::string title = ScreenText(Message::kDisassemblyTitle, language);
  // A refusal hides the entry but does not erase it: HandleKey drops the refusal at the next key,
  // and the text typed so far shows again.
  if (refusal_) {
    title = ScreenText(*refusal_, language);
  } else if (!entry_.empty()) {
    title = ScreenText(Message::kDisassemblyEntry, language) + entry_;
  }
  PutText(video, kTitleColumn, kWindowTop, kDisassemblyCaptionAttribute,
          (" " + title + " ").substr(0, kTitleCells));
  const std::string legend = " " + ScreenText(Message::kDisassemblyLegend, language) + " ";
  PutText(video, kCaptionColumn, kWindowBottom, kDisassemblyCaptionAttribute, legend);
  SetAttributes(video, kCaptionColumn + 1, kWindowBottom, 1, kDisassemblyChangedAttribute);
  PutText(video, kHelpCaptionColumn, kWindowBottom, kDisassemblyCaptionAttribute,
          " " + ScreenText(Message::kDisassemblyHelpCaption, language) + " ");

  char text[8];
  for (size_t row = 0; row < lines_.size(); ++row) {
    const DisassemblyLine& line = lines_[row];
    const int y = kTextTop + static_cast<int>(row);
    if (line.Changed()) PutText(video, kTextLeft, y, kDisassemblyChangedAttribute, "*");
    std::snprintf(text, sizeof text, "%04X", line.address);
    PutText(video, kTextLeft + kAddressOffset, y, kDisassemblyAttribute, text);
    if (line.comparison[0] == ByteComparison::kUnread) {
      PutText(video, kTextLeft + kBytesOffset, y, kDisassemblyOutsideAttribute, "--");
      PutText(video, kTextLeft + kTextOffset, y, kDisassemblyAttribute,
              ScreenText(Message::kDisassemblyNoAnswer, language));
      continue;
    }
    for (size_t k = 0; k < line.length; ++k) {
      std::snprintf(text, sizeof text, "%02X", line.bytes[k]);
      // Each byte takes three cells, two digits and a blank. The fifth starts at 13 + 7 + 12 = 32
      // and ends at 33, just short of the text at 35.
      PutText(video, kTextLeft + kBytesOffset + 3 * static_cast<int>(k), y,
              ByteAttribute(line.comparison[k]), text);
    }
    // 56 - 22 leaves 34 cells, columns 35 to 68, so a long text stops before the frame at 70.
    PutText(video, kTextLeft + kTextOffset, y, kDisassemblyAttribute,
            line.text.substr(0, kTextColumns - kTextOffset));
  }
}

void DisassemblyWindow::ShowExplanation() {
  VideoMemory& video = frame_.video();
  std::vector<std::string> rows;
  const std::string text = ScreenText(Message::kDisassemblyExplanation, frame_.language);
  // Without a further newline, find gives npos, min makes that the text's end, and `at` then
  // passes the size and ends the loop. An empty text gives one blank row, and a newline at the
  // very end adds one.
  for (size_t at = 0; at <= text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    rows.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  const int inner_rows = std::min<int>(static_cast<int>(rows.size()), kWindowRows - 2);
  std::vector<uint8_t> box(2 * kWindowColumns * (inner_rows + 2));
  BuildBox(kWindowColumns - 1, inner_rows, kDisassemblyAttribute, box.data());
  // The box is only as tall as its text: 5 rows put the lower frame on row 11, and the listing
  // stays visible below. The cap of 12 rows keeps it inside the rectangle the caller saved.
  const int bottom = kWindowTop + inner_rows + 1;
  RestoreRectangle(video, kWindowLeft, kWindowTop, kWindowRight, bottom, box.data());
  for (int row = 0; row < inner_rows; ++row) {
    PutText(video, kTextLeft + 1, kTextTop + row, kDisassemblyAttribute,
            rows[static_cast<size_t>(row)].substr(0, kTextColumns - 1));
  }
  PutText(video, kCaptionColumn, bottom, kDisassemblyCaptionAttribute,
          " " + ScreenText(Message::kDisassemblyAnyKey, frame_.language) + " ");
  // This key is used up here and never reaches HandleKey, so even Esc leads back to the listing.
  WaitForKey(frame_);
}

// Returns false only for Esc with nothing typed, which closes the window; Esc during an entry just
// clears it.
bool DisassemblyWindow::HandleKey(uint16_t code) {
  refusal_.reset();
  if (code == key::kEsc) {
    if (entry_.empty()) return false;
    entry_.clear();
    return true;
  }
  // Takes ! to ~ but no blank. As this comes before the switch, no printable character can serve
  // as a command while the window is open.
  if (code > ' ' && code < 0x7F) {
    if (entry_.size() < kDisassemblyEntryMax) {
      entry_.push_back(static_cast<char>(code));
    } else {
      LimitBeep(frame_);
    }
    return true;
  }
  if (code == key::kBackspace) {
    if (!entry_.empty()) entry_.pop_back();
    return true;
  }
  if (code == key::kEnter) {
    if (entry_.empty()) return true;
    const AddressEntry entry = ReadAddressEntry(entry_, labels_);
    if (entry.address) {
      entry_.clear();
      MoveTo(*entry.address);
    } else {
      // The entry is kept, so the user can correct it instead of typing it again.
      refusal_ = entry.refusal;
      LimitBeep(frame_);
    }
    return true;
  }
  switch (code) {
    case key::kF1:
      ShowExplanation();
      break;
    case key::kDown:
      LineDown(1);
      break;
    case key::kPgDn:
      LineDown(kDisassemblyRows);
      break;
    case key::kUp:
      LineUp(1);
      break;
    case key::kPgUp:
      LineUp(kDisassemblyRows);
      break;
    // Back to the address the window was opened with, not to the last one entered.
    case key::kHome:
      MoveTo(start_);
      break;
    default:
      break;
  }
  return true;
}

void ShowDisassemblyWindow(Frame& frame, ChipMemoryReader reader, ProgramImage image,
                           const AssemblerState* labels, uint16_t start) {
  VideoMemory& video = frame.video();
  const CursorShape shape = video.cursor_shape;
  SetCursorShape(video, CursorShape::kNone);
  // This one copy also covers the explanation, which is never larger than the window.
  std::vector<uint8_t> saved(2 * kWindowColumns * kWindowRows);
  SaveRectangle(video, kWindowLeft, kWindowTop, kWindowRight, kWindowBottom, saved.data());
  // The first lines are read from the chip here, before anything of the window is drawn.
  DisassemblyWindow window(frame, std::move(reader), std::move(image), labels, start);
  do {
    window.Draw();
  } while (window.HandleKey(WaitForKey(frame)));
  RestoreRectangle(video, kWindowLeft, kWindowTop, kWindowRight, kWindowBottom, saved.data());
  SetCursorShape(video, shape);
}

}  // namespace morva
