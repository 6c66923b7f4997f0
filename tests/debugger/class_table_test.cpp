// The instruction classes as the step engine looks them up from the first code bytes.
#include "debugger/class_table.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

TEST(ClassTableTest, ClassesAreLookedUpPastTheYPrebyteOnly) {
  struct Case {
    uint8_t first;
    uint8_t second;
    InstructionClass expected;
  };
  const Case cases[] = {
      {0x12, 0x00, InstructionClass::kBitBranch},          // BRSET direct
      {0x13, 0x00, InstructionClass::kBitBranch},          // BRCLR direct
      {0x18, 0x1E, InstructionClass::kBitBranch},          // BRSET ff,Y
      {0x18, 0x1F, InstructionClass::kBitBranch},          // BRCLR ff,Y
      {0x20, 0x00, InstructionClass::kBranchAlways},       // BRA
      {0x21, 0x00, InstructionClass::kExecute},            // BRN
      {0x22, 0x00, InstructionClass::kConditionalBranch},  // BHI
      {0x2F, 0x00, InstructionClass::kConditionalBranch},  // BLE
      {0x39, 0x00, InstructionClass::kReturn},             // RTS
      {0x3B, 0x00, InstructionClass::kExecute},            // RTI
      {0x6E, 0x00, InstructionClass::kJumpIndexed},        // JMP ff,X
      {0x18, 0x6E, InstructionClass::kJumpIndexed},        // JMP ff,Y
      {0x7E, 0x00, InstructionClass::kJumpExtended},       // JMP hhll
      {0x8D, 0x00, InstructionClass::kCallRelative},       // BSR
      {0xBD, 0x00, InstructionClass::kCallExtended},       // JSR hhll
      {0x9D, 0x00, InstructionClass::kExecute},            // JSR direct
      {0xAD, 0x00, InstructionClass::kExecute},            // JSR ff,X
      {0x18, 0xAD, InstructionClass::kExecute},            // JSR ff,Y
      {0x1A, 0x83, InstructionClass::kExecute},            // CPD #: $1A is not looked through
      {0xCD, 0xEE, InstructionClass::kExecute},            // LDX ff,Y
      {0x18, 0x3A, InstructionClass::kExecute},            // ABY
      {0x1E, 0x00, InstructionClass::kBitBranch},          // BRSET ff,X
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.first} << " " << int{c.second});
    EXPECT_EQ(ClassOfInstruction(c.first, c.second), c.expected);
  }
}

TEST(ClassTableTest, OnlyTheFlowChangingOpcodesHaveAClass) {
  int classified = 0;
  for (InstructionClass entry : ClassTable) classified += entry != InstructionClass::kExecute;
  // 4 bit branches, BRA, 14 conditional branches, RTS, JMP indexed and extended, BSR, JSR.
  EXPECT_EQ(classified, 4 + 1 + 14 + 1 + 2 + 1 + 1);
}

}  // namespace
}  // namespace morva
