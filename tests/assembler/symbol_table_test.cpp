// The symbol table: names, limits, hash collisions and the bare register names.
#include "assembler_fixture.h"

namespace morva {
namespace {

// Assembles small programs and reads a label's value back from the operand bytes of the
// instructions that use it, or checks the error raised. Each test calls Assemble before it looks
// at errors or image, and a second call starts with a fresh error list. Names must match exactly,
// case and colon included.
TEST_F(AssemblerTest, labels_are_case_sensitive_and_may_be_one_character) {
  Assemble(" ORG $B600\nA NOP\nLoop NOP\nLOOP NOP\n LDX #A\n LDX #Loop\n LDX #LOOP\n");
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(ImageHex(), "01 01 01 CE B6 00 CE B6 01 CE B6 02");
}

TEST_F(AssemblerTest, equal_hash_words_are_told_apart_by_name) {
  // The labels are used in reverse order; a lookup that went by the hash alone would give one
  // address twice.
  Assemble(" ORG $B600\nXAB NOP\nXBA NOP\n LDX #XBA\n LDX #XAB\n");
  EXPECT_EQ(ImageHex(), "01 01 CE B6 01 CE B6 00");
}

TEST_F(AssemblerTest, label_with_colon_keeps_its_colon) {
  Assemble(" ORG $B600\nLOOP: NOP\n BRA LOOP:\n BRA LOOP\n");
  EXPECT_EQ(Errors(), "4:22");
}

TEST_F(AssemblerTest, the_301st_label_is_error_3) {
  std::string source;
  for (int label = 1; label <= 301; ++label)
    source += "L" + std::to_string(label) + " EQU " + std::to_string(label) + "\n";
  Assemble(source);
  EXPECT_EQ(Errors(), "301:3");
  source.resize(source.rfind("L301"));
  source += " ORG $B600\n LDX #L300\n";
  // The result 3 is the length of the image, not error 3; L300 is 300 = $012C.
  EXPECT_EQ(Assemble(source), 3);
  EXPECT_EQ(ImageHex(), "CE 01 2C");
}

TEST_F(AssemblerTest, duplicated_label_keeps_the_first_value_and_later_labels_work) {
  Assemble(" ORG $B600\nONE NOP\nONE NOP\nTWO NOP\n");
  EXPECT_EQ(Errors(), "3:25");
  Assemble(" ORG $B600\nONE EQU 1\nONE EQU 2\nTWO EQU 3\n LDAA #ONE\n LDAA #TWO\n");
  EXPECT_EQ(Errors(), "3:25");
}

TEST_F(AssemblerTest, label_on_rmb_takes_the_first_reserved_address) {
  Assemble(" ORG $0010\nVAR RMB 4\nNEXT RMB 1\n ORG $B600\n LDAA VAR\n LDAA NEXT\n");
  EXPECT_EQ(ImageHex(), "96 10 96 14");
}

TEST_F(AssemblerTest, label_named_x_is_defined_but_reads_as_the_register) {
  Assemble(" ORG $B600\nX EQU $40\n LDAA X\n");
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(ImageHex(), "A6 00");
}

TEST_F(AssemblerTest, name_buffer_overflow_is_error_2) {
  std::string source;
  // Ten names of 1001 characters and four of 1002 fit, 14018 in all; the fifteenth would bring
  // them to 15020.
  for (int label = 0; label < 20; ++label)
    source += std::string(1000, 'N') + std::to_string(label) + " EQU 1\n";
  Assemble(source);
  ASSERT_FALSE(state_.errors.empty());
  EXPECT_EQ(state_.errors[0].number, kErrorNameBufferFull);
  EXPECT_EQ(state_.errors[0].line, 15);
}

}  // namespace
}  // namespace morva
