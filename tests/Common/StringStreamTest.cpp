/*
 * Checks two byte streams that hand out a writable window at their end through Extend or Reserve
 * and can drop bytes again through Shrink and Clear. FlexStringStream starts in an inline buffer
 * of its template size and moves to a larger one when the content plus a terminator no longer
 * fits; unused bytes are expected to be zero. StdStringStream offers the same operations on a
 * std::string.
 */
#include "Common/FlexStringStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Common/Exception.h"
#include "Common/StdStringStream.h"

using plx::FlexStringStream;
using plx::StdStringStream;

namespace {

bool AllZero(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

} // namespace

TEST(FlexStringStreamTest, StaysInlineUntilTheTerminatorNoLongerFits) {
    FlexStringStream<128> s;
    EXPECT_EQ(0u, s.Size());
    // Capacity stays 0 for as long as the content is in the inline buffer.
    EXPECT_EQ(0u, s.Capacity());
    // 127 bytes and the terminator fill the 128 inline bytes exactly; one byte more forces the
    // move to 256.
    auto w = s.Extend(127);
    EXPECT_EQ(127u, w.size());
    EXPECT_EQ(0u, s.Capacity());
    std::memset(w.data(), 'a', w.size());
    s.Extend(1)[0] = 'b';
    EXPECT_EQ(256u, s.Capacity());
    EXPECT_EQ(128u, s.Size());
    EXPECT_EQ(std::string(127, 'a') + "b", std::string(s.View()));
    EXPECT_EQ(0, s.CStr()[128]);
    EXPECT_TRUE(AllZero(s.CStr() + 128, 128));
}

TEST(FlexStringStreamTest, LargeExtendDoublesCapacityFromTwiceInline) {
    struct Case {
        size_t extend;
        uint32_t capacity;
    } cases[] = {{1000, 1024}, {255, 256}, {256, 512}, {128, 256}, {127, 0}};
    // One byte is added for the terminator: 255 needs 256 and fits the first step, 256 needs 257
    // and takes 512, and 1000 needs 1001 and takes 1024. 127 still fits inline, hence 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extend);
        FlexStringStream<128> s;
        auto w = s.Extend(c.extend);
        EXPECT_EQ(c.extend, w.size());
        EXPECT_EQ(c.capacity, s.Capacity());
        EXPECT_TRUE(AllZero(w.data(), w.size()));
    }
    FlexStringStream<256> big;
    big.Extend(256);
    EXPECT_EQ(512u, big.Capacity());
}

TEST(FlexStringStreamTest, ShrinkZeroesDroppedBytesAndClampsAtEmpty) {
    FlexStringStream<128> s;
    std::memcpy(s.Extend(5).data(), "hello", 5);
    s.Shrink(2);
    EXPECT_EQ("hel", s.View());
    EXPECT_TRUE(AllZero(s.CStr() + 3, 2));
    // Only 3 bytes are left, so dropping 100 stops at 0 instead of wrapping the size below zero.
    s.Shrink(100);
    EXPECT_EQ(0u, s.Size());
    EXPECT_TRUE(AllZero(s.CStr(), 5));
}

TEST(FlexStringStreamTest, GrowthKeepsContentAcrossMoves) {
    FlexStringStream<128> s;
    std::string expected;
    for (int i = 0; i < 100; ++i) {
        const std::string piece = std::to_string(i) + ",";
        // Reserve already counts the bytes as content, so each window must be filled. It is used
        // at once because a later growth may move the buffer.
        std::memcpy(s.Reserve(piece.size()).data(), piece.data(), piece.size());
        expected += piece;
    }
    EXPECT_EQ(expected, s.View());
    EXPECT_EQ(expected.size(), s.GetBuffer().size());
    // Ten pieces of 2 bytes and ninety of 3 make 290; with the terminator that passes 256, so the
    // capacity doubles to 512.
    EXPECT_EQ(512u, s.Capacity());
    s.Clear();
    EXPECT_EQ(0u, s.Size());
    EXPECT_EQ(512u, s.Capacity());
    // Clear keeps the larger buffer but zeroes it throughout, old content included.
    EXPECT_TRUE(AllZero(s.CStr(), 512));
}

TEST(FlexStringStreamTest, RefusesSizesPastThe32BitLimitAndKeepsContent) {
    FlexStringStream<128> s;
    std::memcpy(s.Extend(3).data(), "abc", 3);
    // Each size fails differently: 3 + 0xFFFFFFFF passes 32 bits, 3 + SIZE_MAX wraps round to 2,
    // and 2^31 would need a doubled capacity of 2^32.
    for (size_t n : {size_t{0xFFFFFFFF}, SIZE_MAX, (size_t{1} << 31)}) {
        SCOPED_TRACE(n);
        try {
            s.Extend(n);
            ADD_FAILURE() << "expected BadAllocException";
        } catch (const plx::Common::BadAllocException& e) {
            EXPECT_EQ("Bad Allocation", e.GetMessage());
        }
        EXPECT_EQ("abc", s.View());
    }
}

TEST(StdStringStreamTest, StreamOperationsActOnTheString) {
    StdStringStream s;
    auto w = s.Extend(3);
    ASSERT_EQ(3u, w.size());
    // New bytes read as zero before anything is written to them.
    EXPECT_EQ(std::string(3, '\0'), s.Str());
    std::memcpy(w.data(), "abc", 3);
    std::memcpy(s.Reserve(2).data(), "de", 2);
    EXPECT_EQ("abcde", s.Str());
    EXPECT_EQ(5u, s.GetBuffer().size());
    s.Shrink(2);
    EXPECT_EQ("abc", s.Str());
    s.Shrink(10);
    EXPECT_EQ("", s.Str());
    s.Extend(1);
    s.Clear();
    EXPECT_TRUE(s.GetBuffer().empty());
}
