// The record of the bytes the user changed on the chip: a byte edited back to the
// program's ends its record; a download keeps every edited byte it writes over, until
// the program's own byte there changes; edits it does not write over stay recorded.
#include "debugger/edit_record.h"

#include <gtest/gtest.h>

#include <map>

namespace morva {
namespace {

TEST(EditRecord, KeepsTheValueTheChipHoldsUntilItEqualsTheProgramAgain) {
  std::vector<EditedByte> edits;
  RecordEdit(edits, 0xB710, 0x5A, 0x86);
  RecordEdit(edits, 0x0010, 0x01, std::nullopt);
  RecordEdit(edits, 0xB700, 0x00, 0x86);
  EXPECT_EQ(EditedValue(edits, 0xB710), 0x5A);
  EXPECT_EQ(EditedValue(edits, 0x0010), 0x01);
  EXPECT_EQ(EditedValue(edits, 0xB711), std::nullopt);
  ASSERT_EQ(edits.size(), 3u);
  EXPECT_EQ(edits[0].address, 0x0010);  // kept in address order
  EXPECT_EQ(edits[2].address, 0xB710);

  RecordEdit(edits, 0xB710, 0x77, 0x86);  // edited again
  EXPECT_EQ(EditedValue(edits, 0xB710), 0x77);
  EXPECT_EQ(edits.size(), 3u);
  RecordEdit(edits, 0xB710, 0x86, 0x86);  // back to the program's byte
  EXPECT_EQ(EditedValue(edits, 0xB710), std::nullopt);
  EXPECT_EQ(edits.size(), 2u);

  ForgetEdits(edits, 0x0000, 0x004F);
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0].address, 0xB700);
}

TEST(EditRecord, ADownloadKeepsEditsUntilTheProgramsByteThereChanges) {
  std::vector<EditedByte> edits;
  RecordEdit(edits, 0x0010, 0x11, std::nullopt);  // RAM the program has nothing at
  RecordEdit(edits, 0xB701, 0x22, 0x00);          // a program byte that stays
  RecordEdit(edits, 0xB702, 0x33, 0x01);          // a program byte that changes
  RecordEdit(edits, 0xB790, 0x44, std::nullopt);  // a gap that the program now fills
  RecordEdit(edits, 0xB7A0, 0x55, 0x02);          // a program byte that went
  RecordEdit(edits, 0x00D0, 0x66, 0x03);          // not written by the download
  std::map<uint16_t, uint8_t> program = {
      {0xB701, 0x00}, {0xB702, 0x09}, {0xB790, 0x7E}, {0x00D0, 0x04}};
  const auto program_byte = [&](uint16_t address) -> std::optional<uint8_t> {
    const auto at = program.find(address);
    if (at == program.end()) return std::nullopt;
    return at->second;
  };
  const auto downloaded = [](uint16_t address) { return address < 0x50 || address >= 0xB700; };
  std::optional<uint16_t> first;
  uint16_t last = 0;
  const std::vector<KeptByte> kept = EditsToKeep(edits, program_byte, downloaded, first, last);

  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].address, 0x0010);
  EXPECT_EQ(kept[0].value, 0x11);
  EXPECT_EQ(kept[1].address, 0xB701);
  EXPECT_EQ(kept[1].value, 0x22);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, 0xB702);
  EXPECT_EQ(last, 0xB7A0);
  // What is left: the kept edits and the one the download does not touch.
  ASSERT_EQ(edits.size(), 3u);
  EXPECT_EQ(EditedValue(edits, 0x00D0), 0x66);
  EXPECT_EQ(EditedValue(edits, 0xB702), std::nullopt);

  // The next download finds nothing more to replace.
  EditsToKeep(edits, program_byte, downloaded, first, last);
  EXPECT_FALSE(first.has_value());
  EXPECT_EQ(edits.size(), 3u);
}

}  // namespace
}  // namespace morva
