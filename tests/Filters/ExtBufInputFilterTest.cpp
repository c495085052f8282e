/*
 * Exercises an input filter that serves a memory block as its window. The tests move the position
 * with Seek, bound the readable part with SetStreamLength and drain the rest with ReadToEnd.
 * Positions from the first byte up to and including the end are valid, and others raise.
 */
#include "Filters/ExtBufInputFilter.h"

#include <gtest/gtest.h>

#include <string>

#include "Filters/FilterReader.h"
#include "Support/DecodeAll.h"
#include "Support/Raises.h"

using plx::Filters::ExtBufInputFilter;
using plx::Filters::Filter;
using plx::Filters::FilterReader;
using plx::test::AsText;
using plx::test::ReadToEnd;

namespace {
const uint8_t kData[] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
}

TEST(ExtBufInputFilterTest, DeliversBlockInPlaceThenEnds) {
    ExtBufInputFilter f(kData, sizeof(kData));
    EXPECT_STREQ("ExtBufFlt", f.GetName());
    EXPECT_EQ(kData, f.Begin());
    EXPECT_EQ("abcdefgh", AsText(ReadToEnd(f)));
    EXPECT_EQ(0u, f.Size());
    // The end stays the end: the place is not lost by asking for more.
    EXPECT_EQ(8, f.Tell());
}

TEST(ExtBufInputFilterTest, SeekAndStreamLength) {
    ExtBufInputFilter f(kData, sizeof(kData));
    // Three back from the end of eight bytes is offset 5, so f, g and h remain.
    f.Seek(-3, Filter::e_end);
    EXPECT_EQ("fgh", AsText(ReadToEnd(f)));
    f.Seek(2, Filter::e_begin);
    // The length counts from the current position: from offset 2, three bytes are c, d and e.
    f.SetStreamLength(3);
    EXPECT_EQ("cde", AsText(ReadToEnd(f)));
    // The stream length bounds windows after later seeks too.
    f.Seek(0, Filter::e_begin);
    EXPECT_EQ("abc", AsText(ReadToEnd(f)));

    const char* cond = "new_pos<=mp_buf_end && mp_buf_begin<=new_pos";
    EXPECT_RAISES(f.Seek(9, Filter::e_begin), cond, "File seek failed");
    EXPECT_RAISES(f.Seek(-1, Filter::e_begin), cond, "File seek failed");
    // Extreme offsets must be refused as well, not wrap round to a position inside the block.
    EXPECT_RAISES(f.Seek(INT64_MAX, Filter::e_end), cond, "File seek failed");
    EXPECT_RAISES(f.Seek(INT64_MIN, Filter::e_current), cond, "File seek failed");
    EXPECT_RAISES(f.Seek(0, static_cast<Filter::SeekOrigin>(3)), cond, "File seek failed");
    // Offset 8 is the end itself, which is a valid place with an empty window.
    f.Seek(8, Filter::e_begin);
    EXPECT_EQ(0u, f.Size());
}

TEST(ExtBufInputFilterTest, IteratorStartsAtFirstByteWithoutLength) {
    ExtBufInputFilter f(kData, sizeof(kData));
    f.Seek(5, Filter::e_begin);
    f.SetStreamLength(1);
    auto it = f.CreateInputIterator();
    EXPECT_EQ("abcdefgh", AsText(ReadToEnd(*it)));
    // The iterator keeps its own position, so f still stands at offset 5 with one byte to give.
    EXPECT_EQ("f", AsText(ReadToEnd(f)));
}

TEST(ExtBufInputFilterTest, NullBufferAllocatesZeroedBlock) {
    ExtBufInputFilter f(nullptr, 4);
    EXPECT_EQ(std::string(4, '\0'), AsText(ReadToEnd(f)));
}
