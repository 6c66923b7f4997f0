// The register entry of Alt-R: every register with a hexadecimal value, "$" optional,
// names in either case and blanks around the parts; bad entries refused with the
// message that says what is wrong, and the stack pointer only where the talker's frame
// and calls find free RAM.
#include "debugger/register_entry.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

TEST(RegisterEntry, ReadsEveryRegister) {
  struct Case {
    const char* text;
    RegisterName name;
    uint16_t value;
  };
  const Case cases[] = {
      {"A=12", RegisterName::kA, 0x12},        {"a=$FF", RegisterName::kA, 0xFF},
      {"B=0", RegisterName::kB, 0x00},         {" b = 7f ", RegisterName::kB, 0x7F},
      {"D=$8000", RegisterName::kD, 0x8000},   {"X=$1234", RegisterName::kX, 0x1234},
      {"x=ffff", RegisterName::kX, 0xFFFF},    {"Y=00000042", RegisterName::kY, 0x0042},
      {"CCR=D0", RegisterName::kCcr, 0xD0},    {"ccr=$04", RegisterName::kCcr, 0x04},
      {"SP=$00C3", RegisterName::kSp, 0x00C3}, {"sp=4f", RegisterName::kSp, 0x004F},
      {"SP=$F3", RegisterName::kSp, 0x00F3},   {"SP=16", RegisterName::kSp, 0x0016},
  };
  for (const Case& c : cases) {
    const RegisterEntry entry = ReadRegisterEntry(c.text);
    ASSERT_TRUE(entry.name.has_value()) << c.text;
    EXPECT_EQ(*entry.name, c.name) << c.text;
    EXPECT_EQ(entry.value, c.value) << c.text;
  }
}

TEST(RegisterEntry, RefusesWhatItCannotSetWithTheReason) {
  struct Case {
    const char* text;
    Message refusal;
    const char* typed_name;
    const char* limit;
  };
  const Case cases[] = {
      {"", Message::kRegisterNotUnderstood, "", ""},
      {"   ", Message::kRegisterNotUnderstood, "", ""},
      {"=12", Message::kRegisterNotUnderstood, "", ""},
      {"Q=1", Message::kRegisterUnknown, "Q", ""},
      {"PC=$B700", Message::kRegisterUnknown, "PC", ""},
      {"ACCUMULATORS=1", Message::kRegisterUnknown, "ACCUMULA", ""},  // cut to 8 letters
      {"A", Message::kRegisterValueMissing, "A", ""},
      {"B=", Message::kRegisterValueMissing, "B", ""},
      {"D=$", Message::kRegisterValueMissing, "D", ""},
      {"Y=  ", Message::kRegisterValueMissing, "Y", ""},
      {"A=1G", Message::kRegisterValueNotHex, "A", ""},
      {"X=$12 34", Message::kRegisterValueNotHex, "X", ""},
      {"X=-1", Message::kRegisterValueNotHex, "X", ""},
      {"CCR=%1101", Message::kRegisterValueNotHex, "CCR", ""},
      {"A=100", Message::kRegisterValueTooLarge, "A", "FF"},
      {"CCR=$1FF", Message::kRegisterValueTooLarge, "CCR", "FF"},
      {"X=$12345", Message::kRegisterValueTooLarge, "X", "FFFF"},
      {"D=FFFFFFFFFFFFFFFFFFFF", Message::kRegisterValueTooLarge, "D", "FFFF"},
      {"SP=$0100", Message::kRegisterStackOutside, "SP", ""},
      {"SP=$0060", Message::kRegisterStackOutside, "SP", ""},  // the load area
      {"SP=$00C5", Message::kRegisterStackOutside, "SP", ""},  // the SCI pseudo-vector
      {"SP=$0010", Message::kRegisterStackOutside, "SP", ""},  // the calls would wrap
  };
  for (const Case& c : cases) {
    const RegisterEntry entry = ReadRegisterEntry(c.text);
    EXPECT_FALSE(entry.name.has_value()) << c.text;
    EXPECT_EQ(entry.refusal, c.refusal) << c.text;
    EXPECT_EQ(entry.typed_name, c.typed_name) << c.text;
    EXPECT_EQ(entry.limit, c.limit) << c.text;
  }
}

TEST(RegisterEntry, TheStackMayLieOnlyWhereFrameAndCallsFitInFreeRam) {
  // Each allowed SP leaves the frame and the talker's calls inside one free area, and
  // one byte past either end of an area is refused.
  for (const StackArea& area : kStackAreas) {
    EXPECT_TRUE(StackPointerAllowed(area.first)) << area.first;
    EXPECT_TRUE(StackPointerAllowed(area.last)) << area.last;
    EXPECT_FALSE(StackPointerAllowed(static_cast<uint16_t>(area.first - 1))) << area.first;
    EXPECT_FALSE(StackPointerAllowed(static_cast<uint16_t>(area.last + 1))) << area.last;
  }
  // The talker's place after a restart is one of them.
  EXPECT_TRUE(StackPointerAllowed(0x00C3));
  // Nothing the talker needs lies in a whole area: its buffers end at $00AA, Go's
  // vectors are at $00C4-$00C6 and $00F4-$00F6.
  for (uint32_t sp = 0; sp <= 0xFFFF; ++sp) {
    if (!StackPointerAllowed(static_cast<uint16_t>(sp))) continue;
    const uint32_t lowest = sp - (kTalkerStackBytes - 1);
    ASSERT_LE(lowest, sp) << sp;  // no wrap below $0000
    for (uint32_t at = lowest; at <= sp; ++at) {
      ASSERT_TRUE(at < 0x0050 || (at > 0x00AA && at < 0x00C4) || (at > 0x00C6 && at < 0x00F4))
          << "SP $" << std::hex << sp << " reaches $" << at;
    }
  }
}

}  // namespace
}  // namespace morva
