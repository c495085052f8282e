/*
 * Pins how a double becomes each of four integer types: the fraction is cut off, values out of
 * range stop at the nearest limit, and NaN gives 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SDF/Objects/NumberCast.h"

using namespace plx::SDF;

TEST(NumberCastTest, TruncatesTowardZeroAndSaturates) {
    struct Case {
        double value;
        int32_t i32;
        uint32_t u32;
        int64_t i64;
        uint64_t u64;
    } cases[] = {
        {0, 0, 0, 0, 0},
        {2.9, 2, 2, 2, 2},
        {-2.9, -2, 0, -2, 0},
        {2147483647.5, 2147483647, 2147483647u, 2147483647, 2147483647u},
        {2147483648.0, 2147483647, 2147483648u, 2147483648LL, 2147483648u},
        {-2147483649.0, INT32_MIN, 0, -2147483649LL, 0},
        {4294967296.0, INT32_MAX, UINT32_MAX, 4294967296LL, 4294967296u},
        {1e300, INT32_MAX, UINT32_MAX, INT64_MAX, UINT64_MAX},
        {-1e300, INT32_MIN, 0, INT64_MIN, 0},
        {INFINITY, INT32_MAX, UINT32_MAX, INT64_MAX, UINT64_MAX},
        {NAN, 0, 0, 0, 0},
    };
    // Each row goes through all four casts, as a limit for one type is ordinary for another:
    // 2147483648.0 stops at 2147483647 as int32 but fits uint32 unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.i32, ToInt32(c.value));
        EXPECT_EQ(c.u32, ToUInt32(c.value));
        EXPECT_EQ(c.i64, ToInt64(c.value));
        EXPECT_EQ(c.u64, ToUInt64(c.value));
    }
}
