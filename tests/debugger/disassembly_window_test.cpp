// The disassembly window on the fake console: its lines (address, bytes, instruction),
// the marks of bytes the chip holds differently from the assembled program, the bytes
// outside the program left unmarked, reading the chip only as the window needs it,
// scrolling, the typed address, F1's explanation and the screen put back by Esc.
#include "debugger/disassembly_window.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "frame/fatal_exit.h"
#include "frame/key_codes.h"
#include "platform/fake_console.h"

namespace morva {
namespace {

// Keeps a copy of the screen each time a dialog waits for a key.
class CapturingConsole : public FakeConsole {
 public:
  using FakeConsole::FakeConsole;
  void WaitUntil(int64_t deadline_ms, std::span<const int> fds) override {
    seen.push_back(Video());
    FakeConsole::WaitUntil(deadline_ms, fds);
  }
  std::vector<VideoMemory> seen;
};

constexpr char kSource[] =
    "        ORG  $B700\n"
    "START   LDAA #$12\n"    // B700 86 12
    "        LDX  #$1234\n"  // B702 CE 12 34
    "        INX\n"          // B705 08
    "LOOP    BRA  LOOP\n"    // B706 20 FE
    "        SWI\n";         // B708 3F

// Where a line's parts stand on screen: the window's text starts at column 13, row 6.
constexpr int kMarkColumn = 13;
constexpr int kAddressColumn = 14;
constexpr int kBytesColumn = 20;
constexpr int kTextColumn = 35;
constexpr int kFirstRow = 6;

class DisassemblyWindowTest : public ::testing::Test {
 protected:
  DisassemblyWindowTest() : console_(clock_), frame_(console_, clock_) {
    frame_.language = Language::kEnglish;
    AssembleText(WorkAreaWorld(frame_.work_area, FatalExitOf(frame_)), program_,
                 reinterpret_cast<const uint8_t*>(kSource), sizeof kSource - 1);
    chip_.fill(0x01);  // NOP everywhere else
    for (const ObjectRange& range : ObjectImageRanges(program_)) {
      const auto bytes = ObjectRangeBytes(program_, range);
      std::copy(bytes.begin(), bytes.end(), chip_.begin() + range.start);
    }
  }

  ChipMemoryReader Reader() {
    return [this](uint16_t address, std::span<uint8_t> bytes) {
      reads_.push_back(address);
      if (!chip_answers_) return false;
      for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = chip_[(address + k) & 0xFFFF];
      return true;
    };
  }
  ProgramImage Image() {
    std::vector<ProgramRange> ranges;
    for (const ObjectRange& range : ObjectImageRanges(program_))
      ranges.push_back({range.start, ObjectRangeBytes(program_, range)});
    return ProgramImage(std::move(ranges));
  }
  DisassemblyWindow Open(uint16_t start) {
    return DisassemblyWindow(frame_, Reader(), Image(), &program_, start);
  }

  std::string Cells(int column, int row, int count) {
    std::string text;
    for (int k = 0; k < count; ++k)
      text.push_back(static_cast<char>(CellCharacter(console_.Video().At(column + k, row))));
    return text;
  }
  uint8_t Attribute(int column, int row) { return CellAttribute(console_.Video().At(column, row)); }

  FakeClock clock_;
  CapturingConsole console_;
  Frame frame_;
  AssemblerState program_;
  std::array<uint8_t, 0x10000> chip_{};
  bool chip_answers_{true};
  std::vector<uint16_t> reads_;
};

TEST_F(DisassemblyWindowTest, ListsTheChipsBytesAsInstructionsAndMarksNothingWhenTheyMatch) {
  ASSERT_EQ(program_.error_count, 0);
  DisassemblyWindow window = Open(0xB700);
  window.Draw();
  struct Row {
    const char* address;
    const char* bytes;
    const char* text;
  };
  const Row rows[] = {
      {"B700", "86 12   ", "LDAA  #$12"}, {"B702", "CE 12 34", "LDX   #$1234"},
      {"B705", "08      ", "INX"},        {"B706", "20 FE   ", "BRA   $B706"},
      {"B708", "3F      ", "SWI"},        {"B709", "01      ", "NOP"},
  };
  for (int i = 0; i < 6; ++i) {
    const int row = kFirstRow + i;
    SCOPED_TRACE(rows[i].address);
    EXPECT_EQ(Cells(kMarkColumn, row, 1), " ");
    EXPECT_EQ(Cells(kAddressColumn, row, 4), rows[i].address);
    EXPECT_EQ(Cells(kBytesColumn, row, 8), rows[i].bytes);
    EXPECT_EQ(Cells(kTextColumn, row, 14).substr(0, std::string(rows[i].text).size()),
              rows[i].text);
  }
  // The program's bytes in the window's colours; the NOP after it is not compared.
  EXPECT_EQ(Attribute(kBytesColumn, kFirstRow), kDisassemblyAttribute);
  EXPECT_EQ(Attribute(kBytesColumn + 6, kFirstRow + 1), kDisassemblyAttribute);
  EXPECT_EQ(Attribute(kBytesColumn, kFirstRow + 5), kDisassemblyOutsideAttribute);
  for (int row = kFirstRow; row < kFirstRow + kDisassemblyRows; ++row) {
    EXPECT_EQ(Cells(kMarkColumn, row, 1), " ") << row;
  }
  // The captions: Esc and F1 in the borders, the legend of the mark.
  EXPECT_EQ(Cells(17, 5, 10), "ESC = EXIT");
  EXPECT_EQ(Cells(31, 5, 17), "THE CHIP'S MEMORY");
  EXPECT_EQ(Cells(18, 18, 20), "* = NOT AS ASSEMBLED");
  EXPECT_EQ(Cells(59, 18, 9), "F1 = HELP");
  EXPECT_EQ(window.chip_reads(), 1);  // 12 lines from $B700 lie in one 64-byte block
}

// A byte changed on the chip marks its line and shows that byte in the changed colours,
// whether it is an operand or an opcode that changes what follows.
TEST_F(DisassemblyWindowTest, MarksEveryByteTheChipHoldsDifferently) {
  struct Case {
    const char* name;
    uint16_t address;
    uint8_t value;
    int line;        // the window line that holds the byte
    int byte_index;  // the byte's place in that line
    const char* text;
  };
  const Case cases[] = {
      {"operand", 0xB703, 0x56, 1, 1, "LDX   #$5634"},
      {"opcode", 0xB705, 0x09, 2, 0, "DEX"},
      {"opcode of another length", 0xB700, 0x4F, 0, 0, "CLRA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint8_t before = chip_[c.address];
    chip_[c.address] = c.value;
    DisassemblyWindow window = Open(0xB700);
    window.Draw();
    const int row = kFirstRow + c.line;
    EXPECT_EQ(Cells(kMarkColumn, row, 1), "*");
    EXPECT_EQ(Attribute(kMarkColumn, row), kDisassemblyChangedAttribute);
    EXPECT_EQ(Cells(kTextColumn, row, 12).substr(0, std::string(c.text).size()), c.text);
    const int column = kBytesColumn + 3 * c.byte_index;
    EXPECT_EQ(Attribute(column, row), kDisassemblyChangedAttribute);
    EXPECT_EQ(Attribute(column + 1, row), kDisassemblyChangedAttribute);
    // Every other line of the window is as assembled or outside the program.
    for (int other = 0; other < kDisassemblyRows; ++other) {
      if (other != c.line) {
        EXPECT_EQ(Cells(kMarkColumn, kFirstRow + other, 1), " ") << other;
      }
    }
    chip_[c.address] = before;
  }
}

TEST_F(DisassemblyWindowTest, ABreakOnTheChipOutsideTheProgramIsNotMarked) {
  chip_[0xB709] = 0x3F;  // an SWI where the program puts nothing
  DisassemblyWindow window = Open(0xB700);
  window.Draw();
  EXPECT_EQ(Cells(kTextColumn, kFirstRow + 5, 3), "SWI");
  EXPECT_EQ(Cells(kMarkColumn, kFirstRow + 5, 1), " ");
  EXPECT_EQ(Attribute(kBytesColumn, kFirstRow + 5), kDisassemblyOutsideAttribute);
}

TEST_F(DisassemblyWindowTest, ScrollingReadsFurtherBlocksOnlyWhenItReachesThem) {
  DisassemblyWindow window = Open(0xB700);
  ASSERT_EQ(reads_, std::vector<uint16_t>{0xB700});
  window.HandleKey(key::kDown);
  EXPECT_EQ(window.first_address(), 0xB702);
  window.HandleKey(key::kPgDn);
  // Four instructions to $B709, then one NOP a line.
  EXPECT_EQ(window.first_address(), 0xB711);
  window.HandleKey(key::kPgDn);
  window.HandleKey(key::kPgDn);
  window.HandleKey(key::kPgDn);
  EXPECT_EQ(window.lines().back().address, 0xB740);  // the next block is read
  EXPECT_EQ(reads_, (std::vector<uint16_t>{0xB700, 0xB740}));
  // Back up the way it came, line for line, without reading again.
  for (int i = 0; i < 4; ++i) window.HandleKey(key::kPgUp);
  window.HandleKey(key::kUp);
  EXPECT_EQ(window.first_address(), 0xB700);
  EXPECT_EQ(reads_.size(), 2u);
}

TEST_F(DisassemblyWindowTest, UpAboveTheOpeningLineFindsThePreviousInstruction) {
  // Inside the program, its own instruction starts.
  DisassemblyWindow in_program = Open(0xB705);
  in_program.HandleKey(key::kUp);
  EXPECT_EQ(in_program.first_address(), 0xB702);
  in_program.HandleKey(key::kUp);
  EXPECT_EQ(in_program.first_address(), 0xB700);
  // Outside it, the nearest byte that starts an instruction ending there.
  chip_[0x0FFE] = 0x86;  // LDAA #$xx ending at $1000
  DisassemblyWindow outside = Open(0x1000);
  outside.HandleKey(key::kUp);
  EXPECT_EQ(outside.first_address(), 0x0FFF);  // the NOP ($01) right before
  chip_[0x0FFF] = 0x86;                        // LDAA immediate would run past $1000
  DisassemblyWindow two_back = Open(0x1000);
  two_back.HandleKey(key::kUp);
  EXPECT_EQ(two_back.first_address(), 0x0FFE);  // LDAA #$86 ends right at $1000
  DisassemblyWindow at_zero = Open(0x0000);
  at_zero.HandleKey(key::kUp);
  EXPECT_EQ(at_zero.first_address(), 0x0000);
}

TEST_F(DisassemblyWindowTest, ATypedAddressOrLabelMovesTheWindowAndBadInputSaysWhy) {
  DisassemblyWindow window = Open(0xB700);
  for (char c : std::string("$C000")) window.HandleKey(static_cast<uint16_t>(c));
  window.Draw();
  EXPECT_EQ(Cells(31, 5, 14), "ADDRESS: $C000");
  window.HandleKey(key::kEnter);
  EXPECT_EQ(window.first_address(), 0xC000);
  for (char c : std::string("LOOP")) window.HandleKey(static_cast<uint16_t>(c));
  window.HandleKey(key::kEnter);
  EXPECT_EQ(window.first_address(), 0xB706);
  for (char c : std::string("NOWHERE")) window.HandleKey(static_cast<uint16_t>(c));
  window.HandleKey(key::kEnter);
  window.Draw();
  EXPECT_EQ(window.first_address(), 0xB706);
  EXPECT_EQ(Cells(31, 5, 23), "NOT AN ADDRESS OR LABEL");
  // Home goes back to where the window opened; Esc first drops a half-typed entry.
  window.HandleKey(key::kHome);
  EXPECT_EQ(window.first_address(), 0xB700);
  window.HandleKey('1');
  EXPECT_TRUE(window.HandleKey(key::kEsc));
  EXPECT_FALSE(window.HandleKey(key::kEsc));
}

TEST_F(DisassemblyWindowTest, BytesTheChipDidNotSendAreShownAsMissing) {
  chip_answers_ = false;
  DisassemblyWindow window = Open(0xB700);
  window.Draw();
  EXPECT_EQ(Cells(kAddressColumn, kFirstRow, 4), "B700");
  EXPECT_EQ(Cells(kBytesColumn, kFirstRow, 2), "--");
  EXPECT_EQ(Cells(kTextColumn, kFirstRow, 9), "NO ANSWER");
  EXPECT_EQ(Cells(kMarkColumn, kFirstRow, 1), " ");
}

TEST_F(DisassemblyWindowTest, EscPutsBackTheScreenAndF1ExplainsTheWindow) {
  VideoMemory& video = console_.Video();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      video.At(column, row) = MakeCell(static_cast<uint8_t>('a' + (row + column) % 26), 0x1E);
    }
  }
  const VideoMemory before = video;
  console_.AddKey(key::kF1, 0, 100);
  console_.AddKey('x', 0, 200);  // any key ends the explanation
  console_.AddKey(key::kEsc, 0, 300);
  ShowDisassemblyWindow(frame_, Reader(), Image(), &program_, 0xB700);
  ASSERT_GE(console_.seen.size(), 2u);
  bool explained = false;
  for (const VideoMemory& seen : console_.seen) {
    std::string row;
    for (int k = 0; k < 20; ++k)
      row.push_back(static_cast<char>(CellCharacter(seen.At(14 + k, 6))));
    explained = explained || row == "What the chip holds ";
  }
  EXPECT_TRUE(explained);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(video.At(column, row), before.At(column, row)) << column << "," << row;
    }
  }
}

TEST(DisassemblyExplanation, EveryLineFitsTheWindowInBothLanguages) {
  for (Language language : {Language::kGerman, Language::kEnglish}) {
    const std::string text = MessageText(Message::kDisassemblyExplanation, language);
    size_t start = 0;
    int lines = 0;
    while (start <= text.size()) {
      const size_t end = std::min(text.find('\n', start), text.size());
      // Counted in characters: the German umlauts take two bytes each.
      size_t cells = 0;
      for (size_t k = start; k < end; ++k) cells += (static_cast<uint8_t>(text[k]) & 0xC0) != 0x80;
      EXPECT_LE(cells, 55u) << text.substr(start, end - start);
      ++lines;
      start = end + 1;
    }
    EXPECT_LE(lines, 12);
  }
}

}  // namespace
}  // namespace morva
