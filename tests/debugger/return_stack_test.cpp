// The PC-side return stack: last in, first out, with a fixed capacity.
#include "debugger/return_stack.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

// Top only reads, so each value is seen before Pop removes it. On an empty stack Top gives no
// value and Pop returns false.
TEST(ReturnStackTest, PopsInReverseOrderOfPushes) {
  ReturnStack stack;
  EXPECT_TRUE(stack.Empty());
  EXPECT_FALSE(stack.Top().has_value());
  EXPECT_TRUE(stack.Push(0xB603));
  EXPECT_TRUE(stack.Push(0x00FF));
  EXPECT_TRUE(stack.Push(0xFF00));
  EXPECT_EQ(stack.Depth(), 3u);
  for (uint16_t expected : {0xFF00, 0x00FF, 0xB603}) {
    EXPECT_EQ(stack.Top(), expected);
    EXPECT_TRUE(stack.Pop());
  }
  EXPECT_TRUE(stack.Empty());
  EXPECT_FALSE(stack.Pop());
}

TEST(ReturnStackTest, RefusesPushesBeyondItsCapacity) {
  ReturnStack stack;
  for (size_t i = 0; i < kReturnStackCapacity; ++i) {
    ASSERT_TRUE(stack.Push(static_cast<uint16_t>(0x1000 + i)));
  }
  EXPECT_TRUE(stack.Full());
  EXPECT_FALSE(stack.Push(0x4242));
  // The refused push must leave the newest accepted value on top.
  EXPECT_EQ(stack.Top(), 0x1000 + kReturnStackCapacity - 1);
  // The test compares before it decrements, so the body runs from capacity - 1 down to 0 and the
  // unsigned index ends the loop correctly.
  for (size_t i = kReturnStackCapacity; i-- > 0;) {
    ASSERT_EQ(stack.Top(), 0x1000 + i);
    stack.Pop();
  }
  EXPECT_TRUE(stack.Empty());
}

}  // namespace
}  // namespace morva
