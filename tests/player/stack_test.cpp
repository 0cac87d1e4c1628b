#include "player/stack.h"

#include <gtest/gtest.h>

namespace {

TEST(Stack, PopsNewestFirstAndFailsWhenEmpty) {
    Stack history;
    std::int32_t index = 42;
    EXPECT_FALSE(history.Pop(index));
    EXPECT_EQ(index, 42);
    history.Push(3);
    history.Push(5);
    EXPECT_EQ(history.Count, 2);
    EXPECT_EQ(history.Top, 3);
    EXPECT_TRUE(history.Pop(index));
    EXPECT_EQ(index, 5);
    EXPECT_TRUE(history.Pop(index));
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(history.Pop(index));
}

TEST(Stack, KeepsTheHundredNewest) {
    Stack history;
    for (int i = 0; i < 150; ++i)
        EXPECT_TRUE(history.Push(i));
    EXPECT_EQ(history.Count, 100);
    EXPECT_EQ(history.Top, 101);
    std::int32_t index = -1;
    for (int expected = 149; expected >= 50; --expected) {
        ASSERT_TRUE(history.Pop(index));
        EXPECT_EQ(index, expected);
    }
    EXPECT_FALSE(history.Pop(index));
}

TEST(Stack, ClearEmpties) {
    Stack history;
    history.Push(1);
    history.Clear();
    EXPECT_EQ(history.Count, 0);
    EXPECT_EQ(history.Top, 1);
}

} // namespace
