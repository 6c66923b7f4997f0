// Statements assembled on their own after an ORG: the bytes they give or the error
// they raise, for the addressing modes, operand forms and expressions.
#include "assembler_fixture.h"

namespace morva {
namespace {

// Assembles one statement at a time inside a small fixed program and compares the error list, and
// the image as hexadecimal text when no error is expected, with a table row. The parameterised
// test must assemble first, then read errors and image from the fixture. A row with both strings
// empty expects a statement that gives neither bytes nor an error. Two further tests write whole
// programs to check the reach of a relative branch.
struct EncodingCase {
  const char* statement;
  const char* bytes;        // expected image after ORG $B600, or "" when an error is expected
  const char* errors = "";  // expected errors as "line:number" (the statement is line 2)
};

class StatementEncoding : public AssemblerTest,
                          public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(StatementEncoding, gives_the_expected_bytes_or_error) {
  const EncodingCase& test = GetParam();
  // Both labels are defined after the statement, so it meets them as forward references. LOOP is
  // the address right after the statement's bytes, which is why BRA LOOP has the offset 00.
  const std::string source =
      std::string(" ORG $B600\r\n") + test.statement + "\r\nLATER EQU $12\r\nLOOP NOP\r\n";
  Assemble(source);
  EXPECT_EQ(Errors(), test.errors) << test.statement;
  if (test.errors[0] == '\0') {
    std::string image = ImageHex();
    // The NOP at LOOP ends every image.
    ASSERT_GE(image.size(), 2u);
    // Takes off the NOP's two digits, then the blank before them: "96 40 01" ends as "96 40". A
    // statement without bytes leaves an empty string, on which back() must not be called.
    image = image.substr(0, image.size() - 2);
    if (!image.empty() && image.back() == ' ') image.pop_back();
    EXPECT_EQ(image, test.bytes) << test.statement;
  }
}

// Operators work from left to right without precedence: 2+3*4 is 5*4 = 20, or $14. Decimal 70000
// wraps to 16 bits, 70000 - 65536 = 4464 = $1170, while $12345 is error 7. LDAA keeps the low byte
// of a wider immediate, so #'AB' gives $42. The star is the address of the statement itself: BSR *
// goes from $B602 back to $B600, which is -2 or $FE. X+5 reads as the address 5, but 5+X is
// indexed like 5,X.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatementEncoding,
    ::testing::Values(
        // The value decides the mode, not the number of digits.
        EncodingCase{" LDAA $40", "96 40"}, EncodingCase{" LDAA $0040", "96 40"},
        EncodingCase{" LDAA $1234", "B6 12 34"}, EncodingCase{" CLR $40", "7F 00 40"},
        EncodingCase{" ldaa $40", "96 40"}, EncodingCase{" LdAa $40", "96 40"},
        // A forward reference always takes the extended form.
        EncodingCase{" LDAA LATER", "B6 00 12"}, EncodingCase{" JHP $1234", "7E 12 34"},
        EncodingCase{" LDAA 5,X", "A6 05"}, EncodingCase{" LDAA 5,Y", "18 A6 05"},
        EncodingCase{" LDAA 5+X", "A6 05"}, EncodingCase{" LDAA X+5", "96 05"},
        EncodingCase{" LDAA $100,X", "", "2:17"}, EncodingCase{" LDAA ,X", "", "2:11"},
        EncodingCase{" LDAA 5,X+", "", "2:20"}, EncodingCase{" LDAA 5,X,Y", "", "2:20"},
        EncodingCase{" LDAA LATER,X", "", "2:17"}, EncodingCase{" LDD #$1234", "CC 12 34"},
        EncodingCase{" LDAA #$1234", "86 34"}, EncodingCase{" LDAA #5,X", "86 05"},
        EncodingCase{" LDAA #' '", "86 20"}, EncodingCase{" LDAA ' '", "", "2:20"},
        EncodingCase{" LDAA #'AB'", "86 42"}, EncodingCase{" LDD #'AB'", "CC 41 42"},
        EncodingCase{" LDAA #'ABC'", "", "2:39"}, EncodingCase{" LDX #LATER", "CE 00 12"},
        EncodingCase{" LDAA #LATER+1", "86 13"}, EncodingCase{" LDAA 2*3", "", "2:20"},
        EncodingCase{" LDAA #2*3", "86 06"}, EncodingCase{" LDD #2+3*4", "CC 00 14"},
        EncodingCase{" LDD #100/7", "CC 00 0E"}, EncodingCase{" LDD #1/0", "", "2:36"},
        EncodingCase{" LDD #1-2", "CC FF FF"}, EncodingCase{" LDD #%101", "CC 00 05"},
        EncodingCase{" LDD #101B", "CC 00 05"}, EncodingCase{" LDD #0x1F", "CC 00 1F"},
        EncodingCase{" LDD #70000", "CC 11 70"}, EncodingCase{" LDD #$12345", "", "2:7"},
        EncodingCase{" LDD #$", "", "2:6"}, EncodingCase{" LDD #*", "CC B6 00"},
        EncodingCase{" LDX *", "FE B6 00"}, EncodingCase{" LDAA #5;comment", "", "2:9"},
        EncodingCase{" LDAA", "", "2:9"}, EncodingCase{" LDAA #", "", "2:11"},
        EncodingCase{" LDAA >$40", "B6 00 40"}, EncodingCase{" BSET $10,#$80", "14 10 80"},
        EncodingCase{" BCLR 4,Y,#1", "18 1D 04 01"}, EncodingCase{" BSET 4,X,#1", "1C 04 01"},
        EncodingCase{" BSET 4,X,Y,#1", "", "2:15"}, EncodingCase{" BSET 4 #1", "", "2:21"},
        EncodingCase{" BSET 4,1", "", "2:21"}, EncodingCase{" BRSET 4,1,LOOP", "", "2:15"},
        EncodingCase{" BSET LATER,#1", "", "2:22"}, EncodingCase{" BSET $100,#1", "", "2:42"},
        EncodingCase{" BSET X,#1", "", "2:20"}, EncodingCase{" BRSET 0,X,#1,LOOP", "1E 00 01 00"},
        EncodingCase{" BRCLR 0,Y,#1 LOOP", "18 1F 00 01 00"},
        EncodingCase{" BRSET 0,#1", "", "2:9"}, EncodingCase{" BRA LOOP", "20 00"},
        EncodingCase{" BSR *", "8D FE"}, EncodingCase{" PULY", "18 38"},
        EncodingCase{" XGDY", "18 8F"}, EncodingCase{" ABY", "18 3A"}, EncodingCase{" STOP", "CF"},
        EncodingCase{" NOP ignored words", "01"}, EncodingCase{" CPD 5,Y", "CD A3 05"},
        EncodingCase{" LDY 5,X", "1A EE 05"}, EncodingCase{" STAA #5", "", "2:37"},
        EncodingCase{" JMP #5", "", "2:37"}, EncodingCase{" TEST", "", "2:6"},
        EncodingCase{" LDAAAAAAAAA $40", "", "2:6"}, EncodingCase{" \x80XYZ", ""},
        EncodingCase{" LDAA UNKNOWN", "", "2:22"}, EncodingCase{" LDAA #'A", "", "2:39"},
        EncodingCase{" LDD #@", "", "2:11"},
        // A comment after an immediate value is not part of it.
        EncodingCase{" LDAA #1 ; a comment, with words", "86 01"},
        EncodingCase{" LDAA #' ' ; a blank", "86 20"},
        // Data lists: items counted as they are read, none made up.
        EncodingCase{" FCB 1,2", "01 02"}, EncodingCase{" FCB 1, 2", "", "2:11"},
        EncodingCase{" FCB 1,", "", "2:11"}, EncodingCase{" FCB ,1", "", "2:11"},
        EncodingCase{" FCB 1,,2", "", "2:11"}, EncodingCase{" FCB ','", "2C"},
        EncodingCase{" FCB ',',1", "2C 01"}, EncodingCase{" FCB 'A,'", "2C"},
        EncodingCase{" FCB 1 two words of comment", "01"}, EncodingCase{" FDB 1,", "", "2:11"},
        EncodingCase{" FDB ',',LATER", "00 2C 00 12"}, EncodingCase{" FDD 1+2", "", "2:9"},
        EncodingCase{" FDD 1,", "", "2:11"}, EncodingCase{" FDD 1.000.000", "00 0F 42 40"},
        EncodingCase{" FDD 1,2", "00 00 00 01 00 00 00 02"}, EncodingCase{" FDD A", "", "2:11"}));

TEST_F(AssemblerTest, far_branch_is_relative_jump_error) {
  // The branch counts from $B602 and FAR is at $B6CA, so the distance is 200, above the limit of
  // 127. The result is the image length, 2 + 200 + 1 bytes, in spite of the error.
  EXPECT_EQ(Assemble(" ORG $B600\n BRA FAR\n RMB 200\nFAR NOP\n"), 203);
  EXPECT_EQ(Errors(), "2:26");
  // The branch keeps its two bytes, so FAR's NOP stays at its address.
  EXPECT_EQ(ObjectImageBytes(state_)[202], 0x01);
}

TEST_F(AssemblerTest, backward_branch_at_the_limit) {
  // BRA sits at $B67E and counts from $B680, so the way back to $B600 is -128, stored as $80 at
  // index 127. One more reserved byte makes it -129, which no signed byte holds.
  Assemble(" ORG $B600\nBACK RMB 126\n BRA BACK\n");
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(ObjectImageBytes(state_)[127], 0x80);
  Assemble(" ORG $B600\nBACK RMB 127\n BRA BACK\n");
  EXPECT_EQ(Errors(), "3:26");
}

}  // namespace
}  // namespace morva
