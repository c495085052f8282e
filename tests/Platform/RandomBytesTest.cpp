#include "Platform/RandomBytes.h"

#include <gtest/gtest.h>

#include <vector>

// Two draws of 64 bytes agreeing, or one draw being all zero, would mean the source is not
// random at all (the chance of either by luck is negligible).
TEST(RandomBytesTest, FillsDistinctUnpredictableBytes) {
    std::vector<uint8_t> a(64, 0), b(64, 0);
    ASSERT_TRUE(plx::Platform::GetRandomBytes(a.data(), a.size()));
    ASSERT_TRUE(plx::Platform::GetRandomBytes(b.data(), b.size()));
    EXPECT_NE(a, b);
    EXPECT_NE(std::vector<uint8_t>(64, 0), a);
    EXPECT_TRUE(plx::Platform::GetRandomBytes(nullptr, 0));
}
