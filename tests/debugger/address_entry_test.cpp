// The address entry: hexadecimal with and without "$", labels of the assembled program
// (before a number that reads the same), and input that is refused with its reason.
#include "debugger/address_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/fatal_exit.h"
#include "frame/frame.h"
#include "platform/fake_console.h"

namespace morva {
namespace {

// Assembles a five-line program for each fixture test and checks how typed text becomes either a
// 16-bit address or a reason for refusal. Blanks around the text are dropped, a label wins over a
// hexadecimal number that reads the same, and a leading dollar sign asks for the number. The last
// test checks the memory panel's start address on its own. The console and frame are built from
// the clock, so clock_ must stay declared before them.
class AddressEntryTest : public ::testing::Test {
 protected:
  AddressEntryTest() : console_(clock_), frame_(console_, clock_) {
    // LDAA #1 takes two bytes and NOP one, so START is $C000, BEEF $C002 and Loop $C003. COUNT
    // takes no bytes; its value is simply $0040.
    const std::string source =
        "        ORG $C000\n"
        "START   LDAA #1\n"
        "BEEF    NOP\n"
        "Loop    BRA Loop\n"
        "COUNT   EQU $0040\n";
    AssembleText(WorkAreaWorld(frame_.work_area, FatalExitOf(frame_)), program_,
                 reinterpret_cast<const uint8_t*>(source.data()), source.size());
  }

  FakeClock clock_;
  FakeConsole console_;
  Frame frame_;
  AssemblerState program_;
};

TEST_F(AddressEntryTest, ReadsNumbersAndLabels) {
  ASSERT_EQ(program_.error_count, 0);
  struct Case {
    const char* text;
    uint16_t address;
  };
  // The value decides, not the number of digits: 0000C000 has eight digits but still fits in 16
  // bits.
  const Case cases[] = {
      {"$1000", 0x1000},    {"1000", 0x1000},     {"b600", 0xB600},    {"$0", 0x0000},
      {"FFFF", 0xFFFF},     {"0000C000", 0xC000}, {"  $3f  ", 0x003F}, {"START", 0xC000},
      {"BEEF", 0xC002},     {"$BEEF", 0xBEEF},    {"Loop", 0xC003},    {"COUNT", 0x0040},
      {"\tSTART ", 0xC000},
  };
  for (const Case& c : cases) {
    const AddressEntry entry = ReadAddressEntry(c.text, &program_);
    ASSERT_TRUE(entry.address.has_value()) << c.text;
    EXPECT_EQ(*entry.address, c.address) << c.text;
  }
}

TEST_F(AddressEntryTest, RefusesWhatIsNeitherWithItsReason) {
  struct Case {
    const char* text;
    Message refusal;
  };
  // $10000 is one above $FFFF, so it is well formed but too large. Signs and sums are refused, as
  // no expression is evaluated here.
  const Case cases[] = {
      {"", Message::kAddressEmpty},
      {"   ", Message::kAddressEmpty},
      {"$", Message::kAddressNotUnderstood},
      {"$12G4", Message::kAddressNotUnderstood},
      {"LOOP", Message::kAddressNotUnderstood},  // labels keep their spelling
      {"START+1", Message::kAddressNotUnderstood},
      {"12 34", Message::kAddressNotUnderstood},
      {"$-1", Message::kAddressNotUnderstood},
      {"$10000", Message::kAddressTooLarge},
      {"123456", Message::kAddressTooLarge},
  };
  for (const Case& c : cases) {
    const AddressEntry entry = ReadAddressEntry(c.text, &program_);
    EXPECT_FALSE(entry.address.has_value()) << c.text;
    EXPECT_EQ(entry.refusal, c.refusal) << c.text;
    EXPECT_NE(std::string(MessageText(entry.refusal, Language::kEnglish)), "") << c.text;
  }
}

TEST_F(AddressEntryTest, WithoutAProgramOnlyNumbersAreRead) {
  EXPECT_EQ(ReadAddressEntry("BEEF", nullptr).address, std::optional<uint16_t>(0xBEEF));
  EXPECT_FALSE(ReadAddressEntry("START", nullptr).address.has_value());
  // A state that was never assembled into holds no labels and acts like a null program.
  AssemblerState never_assembled;
  EXPECT_FALSE(ReadAddressEntry("START", &never_assembled).address.has_value());
  EXPECT_EQ(ReadAddressEntry("$12", &never_assembled).address, std::optional<uint16_t>(0x12));
}

TEST(MemoryPanelStart, RoundsDownToARowAndKeepsTheBytesBelowTheTop) {
  // Rounding clears the low four bits. $FFC0 is the highest start, with 64 bytes left up to $FFFF,
  // so $FFF5 gives $FFC0 and not $FFF0.
  EXPECT_EQ(MemoryPanelStart(0x0000), 0x0000);
  EXPECT_EQ(MemoryPanelStart(0x00FF), 0x00F0);
  EXPECT_EQ(MemoryPanelStart(0x1234), 0x1230);
  EXPECT_EQ(MemoryPanelStart(0xFFBF), 0xFFB0);
  EXPECT_EQ(MemoryPanelStart(0xFFC0), 0xFFC0);
  EXPECT_EQ(MemoryPanelStart(0xFFF5), 0xFFC0);
}

}  // namespace
}  // namespace morva
