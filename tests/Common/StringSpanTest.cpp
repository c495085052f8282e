/*
 * Checks that the length, not a zero byte, ends the copy, and that null gives an empty string.
 */
#include "Common/StringSpan.h"

#include <gtest/gtest.h>

using plx::Common::StringSpan;

TEST(StringSpanTest, CopiesTheBytesAndTreatsNullAsEmpty) {
    const char text[] = {'a', '\0', 'b'};
    EXPECT_EQ(std::string(text, 3), StringSpan::ToString({text, 3}));
    EXPECT_EQ("", StringSpan::ToString({nullptr, 5}));
}
