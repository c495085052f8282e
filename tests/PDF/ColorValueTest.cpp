/*
 * Checks how ColorValue holds its components: up to four sit inside the object, more go to a heap
 * block. One test follows a single value through growing and shrinking, the other copies, assigns
 * and moves values between both kinds of storage.
 */
#include "PDF/ColorValue.h"

#include <gtest/gtest.h>

using plx::PDF::ColorValue;

TEST(ColorValueTest, ResizeStaysInlineUpToFourThenOnlyGrowsTheHeap) {
    ColorValue c;
    EXPECT_TRUE(c.IsInline());
    EXPECT_EQ(4u, c.Size());
    // Four is the smallest size, so asking for three changes nothing.
    c.Resize(3);
    EXPECT_TRUE(c.IsInline());
    EXPECT_EQ(4u, c.Size());
    c.Resize(6);
    EXPECT_FALSE(c.IsInline());
    EXPECT_EQ(6u, c.Size());
    EXPECT_EQ(6u, c.Capacity());
    c[5] = 0.5;
    // Shrinking from 6 to 5 keeps the block and its capacity, so the Data() pointer does not
    // change; 8 exceeds the capacity and gives exactly 8.
    const double* heap = c.Data();
    c.Resize(5);
    EXPECT_EQ(5u, c.Size());
    EXPECT_EQ(6u, c.Capacity());
    EXPECT_EQ(heap, c.Data());
    c.Resize(8);
    EXPECT_EQ(8u, c.Size());
    EXPECT_EQ(8u, c.Capacity());
}

TEST(ColorValueTest, CopiesAndAssignmentsCarryTheComponents) {
    ColorValue inl;
    for (int i = 0; i < 4; ++i) inl[i] = 0.1 * (i + 1);
    ColorValue heap;
    heap.Resize(6);
    for (int i = 0; i < 6; ++i) heap[i] = 0.125 * (i + 1);

    struct Case {
        const char* name;
        uint32_t target_size; // 0 leaves the target inline
        const ColorValue& source;
        uint32_t size;
    } cases[] = {
        {"inline to inline", 0, inl, 4},      {"inline to small heap", 5, inl, 4},
        {"heap to inline", 0, heap, 6},       {"heap to larger heap", 9, heap, 6},
        {"heap to smaller heap", 5, heap, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ColorValue target;
        if (c.target_size) target.Resize(c.target_size);
        target = c.source;
        EXPECT_EQ(c.size, target.Size());
        for (uint32_t i = 0; i < c.size; ++i) EXPECT_EQ(c.source[i], target[i]) << i;
    }
    const ColorValue copy(heap);
    EXPECT_EQ(6u, copy.Size());
    EXPECT_EQ(6u, copy.Capacity());
    EXPECT_NE(heap.Data(), copy.Data());
    EXPECT_EQ(0.75, copy[5]);
    ColorValue self = heap;
    // Self-assignment must not lose the heap block; component 5 is 0.125 * 6 = 0.75.
    self = *&self;
    EXPECT_EQ(0.75, self[5]);
    ColorValue moved(std::move(self));
    EXPECT_EQ(0.75, moved[5]);
    // A moved-from value goes back to inline storage.
    EXPECT_TRUE(self.IsInline());
}
