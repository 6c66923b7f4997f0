// The pass driver: line classification and numbering, the record blocks and their
// limits, and what an assembly with errors leaves in place.
#include "assembler_fixture.h"

namespace morva {
namespace {

TEST_F(AssemblerTest, empty_text_runs_pass_2_and_gives_0) {
  frame_.work_area.ListingArea()[0] = 'x';
  EXPECT_EQ(Assemble(""), 0);
  EXPECT_EQ(Errors(), "");
  // Pass 2 ran: the listing area was reset to line feeds.
  EXPECT_EQ(frame_.work_area.ListingArea()[0], '\n');
  EXPECT_TRUE(ListingLines().empty());
}

TEST_F(AssemblerTest, last_line_without_line_end_is_assembled) {
  EXPECT_EQ(Assemble(" ORG $B600\r\n LDD #$1234"), 3);
  EXPECT_EQ(ImageHex(), "CC 12 34");
}

TEST_F(AssemblerTest, every_kind_of_line_counts_in_the_numbering) {
  Assemble("* comment\r\n\n\x1A\n\tORG $B600\r\nLABEL\n   NOP\n");
  EXPECT_EQ(ListingLines(), (std::vector<std::string>{"", "", "", "", "", "B600 01<NUL>"}));
}

TEST_F(AssemblerTest, immediate_operand_before_a_bare_line_feed_keeps_the_next_line) {
  Assemble(" ORG $B600\n LDAA #1\n LDAB #2\n");
  EXPECT_EQ(ImageHex(), "86 01 C6 02");
}

TEST_F(AssemblerTest, errors_in_pass_1_keep_the_previous_results) {
  ASSERT_EQ(Assemble(" ORG $B600\n LDAA #1\n"), 2);
  EXPECT_EQ(Assemble(" ORG $B700\n TEST\n LDAA\n"), 0);
  EXPECT_EQ(Errors(), "2:6 3:9");
  EXPECT_EQ(ObjectImageStart(state_), 0xB600);
  EXPECT_EQ(ImageHex(), "86 01");
  EXPECT_EQ(ListingLines(), (std::vector<std::string>{"", "B600 8601<NUL>"}));
}

// Returns `count` copies of `line`.
std::string Repeated(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

TEST_F(AssemblerTest, the_largest_loadable_sources_fit_the_record_blocks) {
  // "!ABY" gives the largest record for its bytes; the immediate's comment is dropped.
  const std::string prebytes = Repeated("!ABY\n", 12000);
  ASSERT_EQ(prebytes.size(), 60000u);
  EXPECT_EQ(Assemble(prebytes), 24000);
  EXPECT_EQ(Errors(), "");
  const std::string commented = Repeated(" LDAA #1 ; a comment of forty characters..\r\n", 600);
  EXPECT_EQ(Assemble(" ORG $B000\r\n" + commented), 1200);
  EXPECT_EQ(Errors(), "");
}

TEST_F(AssemblerTest, records_beyond_the_blocks_are_reported_and_give_0) {
  ASSERT_EQ(Assemble(" ORG $B600\n NOP\n"), 1);
  // More than the editor loads: the error says which limit was reached (the INFO box
  // shows it, tests/editor/info_box_errors_test.cpp).
  EXPECT_EQ(Assemble(Repeated("!ABY\n", 20000)), 0);
  ASSERT_EQ(state_.errors.size(), 1u);
  EXPECT_EQ(state_.errors[0].number, kErrorRecordsFull);
  EXPECT_TRUE(state_.blocks_exhausted);
  EXPECT_EQ(ImageHex(), "01");
  // The blocks are kept and serve the next assembly.
  EXPECT_EQ(state_.extra_blocks, 2);
  EXPECT_EQ(Assemble(" ORG $B600\n INX\n"), 1);
  EXPECT_EQ(ImageHex(), "08");
}

TEST_F(AssemblerTest, where_a_long_record_falls_does_not_decide_whether_it_assembles) {
  // The FCC record passes block 0's end for some of these counts of NOPs before it.
  const std::string text(230, 'T');
  for (int nops = 1820; nops <= 1850; ++nops) {
    const std::string source =
        " ORG $1000\n" + Repeated(" NOP\n", nops) + " FCC '" + text + "'\n INX\n";
    EXPECT_EQ(Assemble(source), nops + 231) << nops;
    EXPECT_EQ(Errors(), "") << nops;
    const std::span<const uint8_t> image = ObjectImageBytes(state_);
    ASSERT_EQ(image.size(), static_cast<size_t>(nops + 231));
    EXPECT_EQ(image[nops], 'T');
    EXPECT_EQ(image[nops + 230], 0x08) << nops;
  }
}

TEST_F(AssemblerTest, records_spanning_two_blocks_are_all_read) {
  state_.own_listing_size = 100000;
  std::string source = " ORG $B600\n";
  for (int line = 0; line < 900; ++line) source += " FCB 1,2,3,4,5,6,7,8,9,10\n";
  EXPECT_EQ(Assemble(source), 9000);
  EXPECT_EQ(state_.extra_blocks, 1);  // a fresh state: block 1 was opened, block 2 not
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(ObjectImageBytes(state_)[8999], 10);
}

TEST_F(AssemblerTest, a_sparse_program_keeps_its_ranges_without_filling_the_gaps) {
  EXPECT_EQ(Assemble(" ORG $B600\nSTART LDAA #1\n ORG $FFFE\n FDB START\n"), 4);
  EXPECT_EQ(Errors(), "");
  const std::span<const ObjectRange> ranges = ObjectImageRanges(state_);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].start, 0xB600);
  EXPECT_EQ(ranges[0].length, 2u);
  EXPECT_EQ(ranges[1].start, 0xFFFE);
  EXPECT_EQ(ranges[1].length, 2u);
  EXPECT_EQ(ObjectImageStart(state_), 0xB600);
  // From the lowest to the highest byte, $FF between the ranges.
  const std::span<const uint8_t> image = ObjectImageBytes(state_);
  ASSERT_EQ(image.size(), 0x10000u - 0xB600);
  EXPECT_EQ(image[1], 0x01);
  EXPECT_EQ(image[2], 0xFF);
  EXPECT_EQ(image[image.size() - 2], 0xB6);
  EXPECT_EQ(image[image.size() - 1], 0x00);
  EXPECT_EQ(ListingLines(), (std::vector<std::string>{"", "B600 8601", "", "FFFE B600<NUL>"}));
}

TEST_F(AssemblerTest, code_in_ram_and_in_the_eeprom_are_two_ranges) {
  EXPECT_EQ(Assemble(" ORG $0050\n NOP\n ORG $B600\n INX\n"), 2);
  EXPECT_EQ(Errors(), "");
  ASSERT_EQ(ObjectImageRanges(state_).size(), 2u);
  EXPECT_EQ(ObjectImageRanges(state_)[1].start, 0xB600);
}

struct AddressSpaceCase {
  const char* source;
  const char* errors;
};

class AddressSpaceEnd : public AssemblerTest,
                        public ::testing::WithParamInterface<AddressSpaceCase> {};

// A statement that would place a byte beyond $FFFF is an error on its line; one that
// ends exactly at $FFFF is not.
TEST_P(AddressSpaceEnd, only_bytes_beyond_ffff_are_refused) {
  Assemble(GetParam().source);
  EXPECT_EQ(Errors(), GetParam().errors) << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressSpaceEnd,
    ::testing::Values(AddressSpaceCase{"START NOP\n ORG $FFFE\n FDB START\n", ""},
                      AddressSpaceCase{" ORG $FFFE\n FDB 1,2\n", "2:44"},
                      AddressSpaceCase{" ORG $FFFE\n FDB 1\n FDB 2\n NOP\n", "3:44 4:44"},
                      AddressSpaceCase{" ORG $FFFF\n NOP\nNEXT NOP\n", "3:44"},
                      AddressSpaceCase{" ORG $FFFD\n LDX #1\n", ""},
                      AddressSpaceCase{" ORG $FFFE\n LDX #1\n", "2:44"},
                      AddressSpaceCase{" ORG $FFFF\n FCC 'AB'\n", "2:44"},
                      AddressSpaceCase{" ORG $FF00\n RMB $100\n", ""},
                      AddressSpaceCase{" ORG $FF00\n RMB $101\n", "2:44"},
                      AddressSpaceCase{" ORG $0100\n RMB $FF00\n", ""},
                      AddressSpaceCase{" ORG $FFFF\n FDD 1\n ORG $B600\n NOP\n", "2:44"}));

TEST_F(AssemblerTest, the_listing_of_the_largest_loadable_sources_fits_the_area) {
  // The most code lines a text of 60,000 bytes can hold, and the most bytes.
  const std::string nops = Repeated("!NOP\n", 12000);
  EXPECT_EQ(Assemble(nops), 12000);
  EXPECT_EQ(Errors(), "");
  std::vector<std::string> lines = ListingLines();
  ASSERT_EQ(lines.size(), 12000u);
  EXPECT_EQ(lines.back(), "2EDF 01<NUL>");
  const std::string reserve = " ORG $0200\n RMB $FE00\n";
  const std::string padded = reserve + Repeated("\n", 60000 - static_cast<int>(reserve.size()));
  EXPECT_EQ(Assemble(padded), 0xFE00);
  EXPECT_EQ(Errors(), "");
  lines = ListingLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].size(), 5u + 2 * 0xFE00 + 5);
}

TEST_F(AssemblerTest, a_listing_that_does_not_fit_ends_the_same_way_with_whole_lines) {
  // The same source with and without a three-byte line first: both report the line
  // that no longer fits, and the last line written is complete.
  for (const std::string first : {"", " LDX #1\n"}) {
    state_ = AssemblerState{};
    state_.own_listing_size = 9000;
    const std::string source = " ORG $B600\n" + first + Repeated(" NOP\n", 1300);
    EXPECT_EQ(Assemble(source), 1300 + (first.empty() ? 0 : 3));
    ASSERT_EQ(state_.errors.size(), 1u) << first;
    EXPECT_EQ(state_.errors[0].number, kErrorListingFull);
    const std::vector<std::string> lines = ListingLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(static_cast<int>(lines.size()) + 1, state_.errors[0].line) << first;
    const std::string& last = lines.back();
    ASSERT_GE(last.size(), 12u);
    EXPECT_EQ(last.substr(last.size() - 8), " 01<NUL>") << first;
  }
}

TEST_F(AssemblerTest, a_record_larger_than_any_block_is_an_error_not_an_overrun) {
  const std::string source = " ORG $B600\n LDAA #" + std::string(70000, '1') + "\n NOP\n";
  EXPECT_EQ(Assemble(source), 0);
  EXPECT_EQ(Errors(), "2:40");
  // Not too long for a block of its own: moved there, it assembles.
  EXPECT_EQ(Assemble(" ORG $B600\n NOP\n LDAA #" + std::string(20000, '1') + "\n"), 3);
  EXPECT_EQ(Errors(), "");
}

TEST_F(AssemblerTest, line_longer_than_256_characters_continues_as_a_new_line) {
  // The comment runs past 256 characters; what follows is read as a statement.
  const std::string source = " ORG $B600\n NOP " + std::string(255, 'c') + " INX\n";
  Assemble(source);
  EXPECT_EQ(ImageHex(), "01 08");
}

TEST_F(AssemblerTest, code_in_the_first_page_keeps_its_addresses_in_pass_2) {
  Assemble(" ORG $0050\nLOOP NOP\n BRA LOOP\n");
  EXPECT_EQ(ImageHex(), "01 20 FD");
  EXPECT_EQ(ObjectImageStart(state_), 0x0050);
  EXPECT_EQ(ListingLines()[1], "0050 01");
}

TEST_F(AssemblerTest, reserved_bytes_inside_code_in_ram_keep_later_addresses) {
  Assemble(" ORG $0050\n BRA NEXT\nBUF RMB 2\nNEXT RTS\n LDX #NEXT\n");
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(ImageHex(), "20 02 FF FF 39 CE 00 54");
  EXPECT_EQ(ListingLines(),
            (std::vector<std::string>{"", "0050 2002", "", "0054 39", "0055 CE0054<NUL>"}));
}

TEST_F(AssemblerTest, ram_variables_declared_after_the_code_are_no_overlap) {
  EXPECT_EQ(Assemble(" ORG $B600\n LDAA COUNT\n ORG $0000\nCOUNT RMB 1\nFLAG RMB 1\n"), 3);
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(ImageHex(), "B6 00 00");
}

TEST_F(AssemblerTest, an_origin_that_goes_back_is_reported_on_its_own_line) {
  Assemble(" ORG $B600\n NOP\n ORG $0040\n NOP\n");
  EXPECT_EQ(Errors(), "3:30");
  Assemble(" ORG $40\n NOP\n ORG $10\n FCB 1\n");
  EXPECT_EQ(Errors(), "3:30");
  Assemble(" ORG $40\n NOP\n ORG $10\nDATA RMB 1\n FCB 1\n");
  EXPECT_EQ(Errors(), "3:30");
}

}  // namespace
}  // namespace morva
