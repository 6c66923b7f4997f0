// The check behind the INFO box's warning: a program placed in, or storing into, the RAM
// that Go and the talker need while the program runs.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "debugger/go.h"

namespace morva {
namespace {

struct GoAreaCase {
  const char* name;
  const char* listing;
  std::optional<uint16_t> used;
};

class GoAreaTest : public ::testing::TestWithParam<GoAreaCase> {};

TEST_P(GoAreaTest, FindsTheFirstUse) {
  std::string text = GetParam().listing;
  text.resize(kListingAreaSize, '\0');
  const std::span<const uint8_t> listing(reinterpret_cast<const uint8_t*>(text.data()),
                                         text.size());
  EXPECT_EQ(ProgramUseOfGoArea(listing), GetParam().used);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GoAreaTest,
    ::testing::Values(
        GoAreaCase{"EepromProgramUsingUserRam", "\nB700 8601\nB702 974F\nB704 B7004F\n",
                   std::nullopt},
        GoAreaCase{"StaaDirect", "\nB700 9750\n", 0x0050},
        GoAreaCase{"StdExtendedIntoTheFrame", "B700 FD00C0\n", 0x00C0},
        GoAreaCase{"StyDirectIntoTheSciVector", "\n\nB700 18DFC5\n", 0x00C5},
        GoAreaCase{"ClrOfTheSwiVector", "B700 7F00F4\n", 0x00F4},
        GoAreaCase{"AStoreAboveTheVectorsIsFine", "B700 97F8\nB702 B71000\n", std::nullopt},
        GoAreaCase{"LoadsAreFine", "B700 9650\nB702 B600F4\n", std::nullopt},
        GoAreaCase{"CodePlacedInTheLoadArea", "\n004E 01\n004F 01\n0050 01\n", 0x0050},
        GoAreaCase{"CodeRunningIntoIt", "004E 18CE1234\n", 0x0050}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morva

namespace morva {
namespace {

// The listing as the assembler leaves it: every byte a line feed, a NUL after the last
// code line's bytes.
TEST(GoAreaListing, TheAssemblersLayoutIsReadToItsEnd) {
  std::string text(kListingAreaSize, '\n');
  const std::string lines = "\nB700 9740\nB702 B700C0";
  std::copy(lines.begin(), lines.end(), text.begin());
  text[lines.size()] = '\0';
  const std::span<const uint8_t> listing(reinterpret_cast<const uint8_t*>(text.data()),
                                         text.size());
  EXPECT_EQ(ProgramUseOfGoArea(listing), std::optional<uint16_t>(0x00C0));
  text[lines.size() - 2] = '0';  // STAA $00C0 -> STAA $0000
  text[lines.size() - 1] = '0';
  EXPECT_EQ(ProgramUseOfGoArea(listing), std::nullopt);
}

}  // namespace
}  // namespace morva
