// Editing the memory panel's bytes: a digit typed replaces the one under the cursor and
// moves on, the arrows, Home and End move within the 64 bytes, Backspace takes the last
// digit back; bytes whose writing would take the link away, or that hold nothing, are
// refused; the changed bytes are written in runs of one kind.
#include "debugger/memory_edit.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/key_codes.h"

namespace morva {
namespace {

// The A8's map after a restart: EEPROM $B600-$B7FF, the user's SP at $00C3.
constexpr ChipMap kA8{0xB600, 0xB800, 0x00C3};

std::array<uint8_t, kEditBytes> Counting() {
  std::array<uint8_t, kEditBytes> bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  return bytes;
}

void Type(MemoryEdit& edit, const std::string& keys, const ChipMap& map = kA8) {
  for (char c : keys) EditKey(edit, static_cast<uint8_t>(c), map);
}

TEST(MemoryEdit, HexPairsReplaceTheBytesFromTheCursorOn) {
  MemoryEdit edit = StartMemoryEdit(0x0000, Counting());
  Type(edit, "5aFF0");
  EXPECT_EQ(edit.edited[0], 0x5A);
  EXPECT_EQ(edit.edited[1], 0xFF);
  EXPECT_EQ(edit.edited[2], 0x02);  // its high digit 0 typed over 0
  EXPECT_EQ(edit.cursor, 5);        // on the low digit of byte 2
  EXPECT_EQ(ChangedBytes(edit), (std::vector<size_t>{0, 1}));
  EXPECT_EQ(edit.original, Counting());
}

TEST(MemoryEdit, KeysMoveTheCursorWithinTheSixtyFourBytes) {
  struct Case {
    int from;
    uint16_t key;
    int to;
  };
  const Case cases[] = {
      {0, key::kLeft, 0},   {5, key::kLeft, 4},  {127, key::kRight, 127}, {4, key::kRight, 5},
      {3, key::kUp, 3},     {40, key::kUp, 8},   {100, key::kDown, 100},  {8, key::kDown, 40},
      {45, key::kHome, 32}, {32, key::kEnd, 63}, {63, key::kEnd, 63},     {0, 'q', 0},
      {9, key::kF7, 9},
  };
  for (const Case& c : cases) {
    MemoryEdit edit = StartMemoryEdit(0x0000, Counting());
    edit.cursor = c.from;
    EXPECT_EQ(EditKey(edit, c.key, kA8), EditKeyResult::kContinue) << c.from << " " << c.key;
    EXPECT_EQ(edit.cursor, c.to) << c.from << " " << c.key;
    EXPECT_TRUE(ChangedBytes(edit).empty());
  }
}

TEST(MemoryEdit, TheLastDigitStaysUnderTheCursorAtTheEnd) {
  MemoryEdit edit = StartMemoryEdit(0x0000, Counting());
  edit.cursor = kEditDigits - 2;
  Type(edit, "ABC");
  EXPECT_EQ(edit.edited[kEditBytes - 1], 0xAC);
  EXPECT_EQ(edit.cursor, kEditDigits - 1);
}

TEST(MemoryEdit, BackspaceTakesTheLastDigitBack) {
  MemoryEdit edit = StartMemoryEdit(0x0000, Counting());
  edit.cursor = 2;  // byte 1 holds $01
  Type(edit, "EE");
  ASSERT_EQ(edit.edited[1], 0xEE);
  EditKey(edit, key::kBackspace, kA8);
  EXPECT_EQ(edit.edited[1], 0xE1);
  EXPECT_EQ(edit.cursor, 3);
  EditKey(edit, key::kBackspace, kA8);
  EXPECT_EQ(edit.edited[1], 0x01);
  EXPECT_TRUE(ChangedBytes(edit).empty());
  edit.cursor = 0;
  EditKey(edit, key::kBackspace, kA8);  // nothing before the first digit
  EXPECT_EQ(edit.cursor, 0);
  EXPECT_EQ(edit.edited, Counting());
}

TEST(MemoryEdit, EnterWritesAndEscCancels) {
  MemoryEdit edit = StartMemoryEdit(0x0000, Counting());
  EXPECT_EQ(EditKey(edit, key::kEnter, kA8), EditKeyResult::kWrite);
  EXPECT_EQ(EditKey(edit, key::kEsc, kA8), EditKeyResult::kCancel);
}

TEST(MemoryEdit, WritesThatWouldTakeTheLinkAwayAreRefused) {
  struct Case {
    uint16_t address;
    ChipMap map;
    std::optional<Message> refusal;
  };
  constexpr ChipMap kUserStack{0xB600, 0xB800, 0x0040};
  constexpr ChipMap kE2{0xF800, 0x10000, 0x00C3};
  const Case cases[] = {
      {0x0000, kA8, std::nullopt},
      {0x004F, kA8, std::nullopt},
      {0x0050, kA8, Message::kEditTalkersRam},  // the load area the writer runs in
      {0x00AA, kA8, Message::kEditTalkersRam},  // the end of the execute buffer
      {0x00AB, kA8, std::nullopt},
      {0x00AD, kA8, Message::kEditTalkersStack},  // the talker's calls below the frame
      {0x00BD, kA8, Message::kEditTalkersStack},  // the frame
      {0x00C3, kA8, Message::kEditTalkersStack},  // the frame's last byte, at the SP
      {0x00C4, kA8, std::nullopt},                // above the SP: the user's stack
      {0x00FF, kA8, std::nullopt},
      {0x0040, kUserStack, Message::kEditTalkersStack},
      {0x002A, kUserStack, Message::kEditTalkersStack},
      {0x0029, kUserStack, std::nullopt},
      {0x0041, kUserStack, std::nullopt},
      {0x00BD, kUserStack, std::nullopt},
      {0x0100, kA8, Message::kEditNotWritable},
      {0x1000, kA8, std::nullopt},                // PORTA
      {0x1023, kA8, std::nullopt},                // TFLG1
      {0x102B, kA8, Message::kEditLinkRegister},  // BAUD
      {0x102F, kA8, Message::kEditLinkRegister},  // SCDR
      {0x103B, kA8, Message::kEditLinkRegister},  // PPROG
      {0x103D, kA8, Message::kEditLinkRegister},  // INIT
      {0x103F, kA8, Message::kEditLinkRegister},  // CONFIG
      {0x1040, kA8, Message::kEditNotWritable},
      {0xB5FF, kA8, Message::kEditNotWritable},
      {0xB600, kA8, Message::kEditTalkersPage},
      {0xB6FF, kA8, Message::kEditTalkersPage},
      {0xB700, kA8, std::nullopt},
      {0xB7FF, kA8, std::nullopt},
      {0xB800, kA8, Message::kEditNotWritable},
      {0xBFC0, kA8, Message::kEditNotWritable},  // the boot ROM's vectors
      {0xF800, kA8, Message::kEditNotWritable},
      {0xF8FF, kE2, Message::kEditTalkersPage},
      {0xF900, kE2, std::nullopt},
      {0xFFFF, kE2, std::nullopt},
      {0xB700, kE2, Message::kEditNotWritable},
      {0xB700, ChipMap{0, 0, 0x00C3}, Message::kEditNotWritable},  // EEPROM's place unknown
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteRefusal(c.address, c.map), c.refusal) << std::hex << c.address;
  }
}

TEST(MemoryEdit, ADigitOnARefusedByteChangesNothing) {
  MemoryEdit edit = StartMemoryEdit(0xB6F0, Counting());  // the talker's page, then EEPROM
  EXPECT_EQ(EditKey(edit, '1', kA8), EditKeyResult::kRefused);
  EXPECT_EQ(edit.cursor, 0);
  EXPECT_TRUE(ChangedBytes(edit).empty());
  edit.cursor = 32;  // $B700
  EXPECT_EQ(EditKey(edit, '1', kA8), EditKeyResult::kContinue);
  EXPECT_EQ(edit.edited[16], 0x10);
}

TEST(MemoryEdit, ChangedBytesAreWrittenInRunsOfOneKind) {
  // $B7E0-$B81F: EEPROM up to $B7FF, nothing behind it; the map is made up so that
  // both kinds may be written.
  constexpr ChipMap kHalf{0xB700, 0xB800, 0x00C3};
  MemoryEdit edit = StartMemoryEdit(0xB7E0, Counting());
  for (size_t i : {0u, 1u, 2u, 5u, 31u, 32u, 33u, 63u}) edit.edited[i] = 0xEE;
  const std::vector<EditRun> runs = ChangedRuns(edit, kHalf);
  ASSERT_EQ(runs.size(), 5u);
  const EditRun expected[] = {{0, 3}, {5, 1}, {31, 1}, {32, 2}, {63, 1}};
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].first, expected[i].first) << i;
    EXPECT_EQ(runs[i].count, expected[i].count) << i;
  }
}

}  // namespace
}  // namespace morva
