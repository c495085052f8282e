/*
 * Tests byte-wise and bulk reading through FilterReader over memory sources cut into windows of
 * several sizes. The reader may hold a window of its source, so Tell, Seek and Flush must give the
 * unread part back before the source's own position or count is meaningful. The end is reported as
 * -1 by Get and Peek and as a short count by Read.
 */
#include "Filters/FilterReader.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "Filters/DecodeLimit.h"
#include "Filters/MemoryFilter.h"
#include "Support/DecodeAll.h"
#include "Support/Raises.h"

using plx::Filters::Filter;
using plx::Filters::FilterReader;
using plx::Filters::MemoryFilter;
using plx::test::MakeSource;

namespace {

// Since 7 is odd, the byte values repeat only after 256 positions, so data shifted by less than
// that cannot pass a comparison.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 1);
    return s;
}

} // namespace

TEST(FilterReaderTest, GetOnEmptySourceKeepsAnsweringEnd) {
    auto src = MakeSource("");
    FilterReader r(src.get());
    EXPECT_EQ(-1, r.Get());
    EXPECT_EQ(-1, r.Get());
    EXPECT_EQ(-1, r.Peek());
}

TEST(FilterReaderTest, GetAndPeekAcrossWindows) {
    for (size_t window : {0, 1, 3}) {
        SCOPED_TRACE(window);
        // The explicit length keeps the zero byte inside the data. The 0xff byte must come back as
        // 255, distinct from the -1 that marks the end.
        auto src = MakeSource(std::string_view("\xff\x00z", 3), window);
        FilterReader r(src.get());
        EXPECT_EQ(0xff, r.Peek());
        EXPECT_EQ(0xff, r.Get());
        EXPECT_EQ(0, r.Peek());
        EXPECT_EQ(0, r.Get());
        EXPECT_EQ('z', r.Get());
        EXPECT_EQ(-1, r.Peek());
        EXPECT_EQ(-1, r.Get());
    }
}

TEST(FilterReaderTest, TellGivesUnreadBytesBack) {
    std::string data = Pattern(1024);
    auto src = MakeSource(data);
    FilterReader r(src.get());
    char buf[10];
    ASSERT_EQ(10u, r.Read(buf, 10));
    EXPECT_EQ(10, r.Tell());
    // The source counts just the ten bytes used, although its window may have been larger.
    EXPECT_EQ(10u, src->Count());
    // Reading goes on at byte 10, so giving the window back neither loses nor repeats data.
    EXPECT_EQ(static_cast<uint8_t>(data[10]), r.Get());
}

TEST(FilterReaderTest, SeekGivesWindowBackAndRereads) {
    std::string data = Pattern(300);
    auto src = MakeSource(data);
    FilterReader r(src.get());
    r.Get();
    r.Seek(-1, Filter::e_end);
    EXPECT_EQ(static_cast<uint8_t>(data[299]), r.Get());
    EXPECT_EQ(-1, r.Get());
    // Seeking away from the end makes the reader usable again after it has answered -1.
    r.Seek(5, Filter::e_begin);
    EXPECT_EQ(static_cast<uint8_t>(data[5]), r.Get());
}

TEST(FilterReaderTest, ReadReturnsShortCountAtEnd) {
    struct Case {
        // The cases ask for more than the source holds, for exactly its size, and for nothing.
        size_t source, window, ask;
    } cases[] = {{3000, 0, 5000}, {3000, 7, 5000}, {3000, 1024, 3000}, {10, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << "/" << c.window << "/" << c.ask);
        std::string data = Pattern(c.source);
        auto src = MakeSource(data, c.window);
        FilterReader r(src.get());
        std::string out(c.ask, '\0');
        size_t got = r.Read(out.data(), c.ask);
        ASSERT_EQ(std::min(c.source, c.ask), got);
        EXPECT_EQ(data.substr(0, got), out.substr(0, got));
    }
}

TEST(FilterReaderTest, ReadAllTakesWhatRemains) {
    struct Case {
        size_t source, window, hint, skip;
    } cases[] = {
        {300, 0, 0, 0}, {300, 5, 0, 0}, {300, 64, 1000, 1}, {0, 0, 0, 0}, {100000, 1000, 50, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << "/" << c.window << "/" << c.hint);
        std::string data = Pattern(c.source);
        auto src = MakeSource(data, c.window);
        FilterReader r(src.get());
        // The skipped bytes must not reappear: 100000 bytes less 17 leave 99983 for ReadAll.
        for (size_t i = 0; i < c.skip; ++i) r.Get();
        // Seven old bytes are put in the vector to show that ReadAll replaces its contents and
        // does not append.
        std::vector<uint8_t> out(7, 9);
        EXPECT_EQ(c.source - c.skip, r.ReadAll(out, c.hint));
        ASSERT_EQ(c.source - c.skip, out.size());
        EXPECT_EQ(data.substr(c.skip), std::string(out.begin(), out.end()));
    }
}

TEST(FilterReaderTest, ReadAllRaisesPastDecodedSizeLimit) {
    // Declared before both reads so that the limit holds for each: 1000 bytes pass and 1001 raise.
    const plx::test::ScopedDecodeLimit limit(1000);
    std::vector<uint8_t> out;
    {
        auto src = MakeSource(Pattern(1000), 100);
        FilterReader r(src.get());
        EXPECT_EQ(1000u, r.ReadAll(out));
    }
    auto src = MakeSource(Pattern(1001), 100);
    FilterReader r(src.get());
    // A size hint far beyond the limit must still end in the limit error.
    EXPECT_RAISES(r.ReadAll(out, 1 << 30), "false", "Decoded data exceeds the limit of 1000 bytes");
    // The vector held 1000 bytes from the first read, so a failed ReadAll has to clear it.
    EXPECT_TRUE(out.empty());
}

TEST(FilterReaderTest, FlushLeavesSourceRightAfterBytesUsed) {
    auto src = MakeSource("abcdef");
    {
        FilterReader r(src.get());
        r.Get();
        r.Get();
        // Without this the source could stand past the two bytes used, and a second reader would
        // miss c.
        r.Flush();
    }
    EXPECT_EQ(2, src->Tell());
    FilterReader again(src.get());
    EXPECT_EQ('c', again.Get());
}
