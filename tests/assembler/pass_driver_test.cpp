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

TEST_F(AssemblerTest, records_beyond_three_blocks_give_0_without_message) {
  std::string source = " ORG $B600\n";
  for (int line = 0; line < 2500; ++line) source += " FCB 1,2,3,4,5,6,7,8,9,10\n";
  EXPECT_EQ(Assemble(source), 0);
  EXPECT_EQ(Errors(), "");
  EXPECT_TRUE(state_.blocks_exhausted);
  // The extra blocks are kept and serve the next assembly.
  EXPECT_EQ(state_.extra_blocks, 2);
  EXPECT_EQ(Assemble(" ORG $B600\n NOP\n"), 1);
}

TEST_F(AssemblerTest, records_spanning_two_blocks_are_all_read) {
  state_.own_listing_size = 100000;
  std::string source = " ORG $B600\n";
  for (int line = 0; line < 900; ++line) source += " FCB 1,2,3,4,5,6,7,8,9,10\n";
  EXPECT_EQ(Assemble(source), 9000);
  EXPECT_EQ(state_.block_index, 1);
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(ObjectImageBytes(state_)[8999], 10);
}

TEST_F(AssemblerTest, object_image_overflow_is_reported_and_stays_inside) {
  state_.own_listing_size = 100000;
  EXPECT_EQ(Assemble(" ORG $1000\n RMB 14999\n FCB 1,2\n NOP\n"), 15000);
  EXPECT_EQ(Errors(), "3:31");
}

TEST_F(AssemblerTest, listing_overflow_is_reported_once_and_stays_inside) {
  std::string source = " ORG $B600\n";
  for (int line = 0; line < 400; ++line) source += " FCC 'ABCDEFGHIJ'\n";
  EXPECT_EQ(Assemble(source), 4000);
  ASSERT_EQ(state_.errors.size(), 1u);
  EXPECT_EQ(state_.errors[0].number, kErrorListingFull);
  const uint8_t* area = frame_.work_area.ListingArea();
  EXPECT_NE(area[kListingAreaSize - 1], '\n');
  // The region after the listing is untouched.
  EXPECT_EQ(frame_.work_area.bytes[kClipboardAreaOffset], 0);
}

TEST_F(AssemblerTest, overlong_record_line_is_an_error_not_an_overrun) {
  const std::string source = " ORG $B600\n LDAA #" + std::string(20000, '1') + "\n";
  EXPECT_EQ(Assemble(source), 0);
  ASSERT_FALSE(state_.errors.empty());
  EXPECT_EQ(state_.errors[0].number, kErrorLineTooLong);
}

TEST_F(AssemblerTest, line_longer_than_256_characters_continues_as_a_new_line) {
  // The comment runs past 256 characters; what follows is read as a statement.
  const std::string source = " ORG $B600\n NOP " + std::string(255, 'c') + " INX\n";
  Assemble(source);
  EXPECT_EQ(ImageHex(), "01 08");
}

TEST_F(AssemblerTest, location_counter_wraps_modulo_65536) {
  EXPECT_EQ(Assemble(" ORG $FFFF\n NOP\nNEXT NOP\n LDX #NEXT\n"), 5);
  EXPECT_EQ(ImageHex(), "01 01 CE 00 00");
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

TEST_F(AssemblerTest, code_placed_back_in_the_first_page_is_an_overlap) {
  Assemble(" ORG $B600\n NOP\n ORG $0040\n NOP\n");
  EXPECT_EQ(Errors(), "4:30");
}

}  // namespace
}  // namespace morva
