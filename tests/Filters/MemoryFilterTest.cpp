/*
 * Exercises MemoryFilter both as an input of fixed size and as an output that grows on demand.
 * Output tests write through a FilterWriter and flush it before they look at the filter's count,
 * position or bytes. SwitchToInput then turns the written data into a source that can be read,
 * sought and viewed. Count and Tell follow the data written or read, not the size of the block
 * that holds it.
 */
#include "Filters/MemoryFilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Filters/FilterReader.h"
#include "Filters/FilterWriter.h"
#include "Support/DecodeAll.h"
#include "Support/Raises.h"

using plx::Filters::Filter;
using plx::Filters::FilterReader;
using plx::Filters::FilterWriter;
using plx::Filters::MemoryFilter;
using plx::test::ReadToEnd;

namespace {

// Reads from the start of the block whatever the current position, and consumes nothing; the
// caller must keep n within the data.
std::string Text(const MemoryFilter& f, size_t n) {
    return std::string(reinterpret_cast<const char*>(f.GetBuffer()), n);
}

} // namespace

TEST(MemoryFilterTest, InputDeliversExactlyItsSize) {
    // The block is at least 64 bytes, but only the bytes asked for are data.
    MemoryFilter in(10, true);
    ASSERT_EQ(10u, in.Size());
    std::memcpy(in.Begin(), "0123456789", 10);
    EXPECT_EQ("0123456789", std::string(plx::test::AsText(ReadToEnd(in))));
    EXPECT_EQ(0u, in.Size());
    // For an input, Count is the number of bytes consumed.
    EXPECT_EQ(10u, in.Count());

    MemoryFilter empty(0, true);
    EXPECT_EQ(0u, empty.Size());
}

TEST(MemoryFilterTest, OutputGrowsByDoublingAndCountsBytesWritten) {
    MemoryFilter out(10, false);
    EXPECT_EQ(64u, out.Size());
    FilterWriter w(&out);
    // The 65th byte no longer fits in the first block of 64, so the block doubles to 128 and 63
    // bytes stay free.
    for (int i = 0; i < 65; ++i) w.WriteUChar(static_cast<uint8_t>('A' + i % 26));
    w.Flush();
    EXPECT_EQ(65u, out.Count());
    EXPECT_EQ(65, out.Tell());
    EXPECT_EQ(128u - 65u, out.Size());
    // The first byte was written before the block grew and the last one after, so both the copying
    // and the appending are checked.
    EXPECT_EQ('A', out.GetBuffer()[0]);
    EXPECT_EQ('A' + 64 % 26, out.GetBuffer()[64]);
}

TEST(MemoryFilterTest, SeekPastEndOfOutputZeroFillsGap) {
    MemoryFilter out(64, false);
    FilterWriter w(&out);
    w.WriteBuffer("ab", 2);
    w.Flush();
    // Only two bytes are written so far; the seek itself has to extend the data up to its target.
    out.Seek(5000, Filter::e_begin);
    EXPECT_EQ(5000, out.Tell());
    w.WriteUChar('z');
    w.Flush();
    EXPECT_EQ(5001u, out.Count());
    // 5000 + 1024 bytes of room after the target.
    EXPECT_EQ(6024u - 5001u, out.Size());
    // Fetched after the last write, since growth may move the block. The loop starts at 2, behind
    // "ab".
    const uint8_t* data = out.GetBuffer();
    EXPECT_EQ('a', data[0]);
    for (size_t i = 2; i < 5000; ++i) ASSERT_EQ(0, data[i]) << i;
    EXPECT_EQ('z', data[5000]);
}

TEST(MemoryFilterTest, OverwriteInsideOutputKeepsDataSize) {
    MemoryFilter out(0, false);
    FilterWriter w(&out);
    w.WriteBuffer("hello world", 11);
    w.Flush();
    // The end is that of the 11 bytes written, not of the larger block, so -5 lands on offset 6,
    // the "w".
    out.Seek(-5, Filter::e_end);
    w.WriteBuffer("W", 1);
    w.Flush();
    // The position is now 7, but an overwrite must not shorten the data: all 11 bytes are still
    // delivered after the switch.
    EXPECT_EQ(11u, out.Count());
    out.SwitchToInput();
    EXPECT_EQ("hello World", std::string(plx::test::AsText(ReadToEnd(out))));
}

TEST(MemoryFilterTest, SwitchToInputDeliversWhatWasWritten) {
    MemoryFilter f(0, false);
    FilterWriter w(&f);
    w.WriteBuffer("abc", 3);
    w.Flush();
    f.SwitchToInput();
    EXPECT_TRUE(f.IsInputFilter());
    // The switch rewinds to the start, so nothing counts as read yet.
    EXPECT_EQ(0u, f.Count());
    EXPECT_EQ("abc", std::string(plx::test::AsText(ReadToEnd(f))));
    EXPECT_EQ(0u, f.Size());
    f.SwitchToInput(); // an input stays as it is
    // The repeated switch came after all the data was read; seeking back shows that the three
    // bytes are still there.
    f.Seek(0, Filter::e_begin);
    EXPECT_EQ(3u, f.Size());
}

TEST(MemoryFilterTest, InputSeekBounds) {
    MemoryFilter f(0, false);
    FilterWriter w(&f);
    w.WriteBuffer("0123456789", 10);
    w.Flush();
    f.SwitchToInput();

    // Offset 10, just behind the last byte, is a valid target with an empty window; 11 is not.
    f.Seek(0, Filter::e_end);
    EXPECT_EQ(0u, f.Size());
    EXPECT_EQ(10, f.Tell());
    EXPECT_RAISES(f.Seek(11, Filter::e_begin), "new_pos<=mp_buf_end", "File seek failed");
    EXPECT_RAISES(f.Seek(-1, Filter::e_begin), "mp_buf_begin<=new_pos", "File seek failed");
    EXPECT_RAISES(f.Seek(INT64_MIN, Filter::e_end), "mp_buf_begin<=new_pos", "File seek failed");
    // An origin outside the enum is refused by the lower bound check, as a negative target is.
    EXPECT_RAISES(f.Seek(0, static_cast<Filter::SeekOrigin>(7)), "mp_buf_begin<=new_pos",
                  "File seek failed");

    // 4 + 2 gives offset 6, so the reader returns '6' and then reports 7.
    f.Seek(4, Filter::e_begin);
    f.Seek(2, Filter::e_current);
    FilterReader r(&f);
    EXPECT_EQ('6', r.Get());
    EXPECT_EQ(7, r.Tell());
}

TEST(MemoryFilterTest, StreamLengthBoundsTheWindow) {
    MemoryFilter f(20, true);
    std::memcpy(f.Begin(), "abcdefghijklmnopqrst", 20);
    f.Seek(3, Filter::e_begin);
    // Counted from offset 3, four bytes are "defg".
    f.SetStreamLength(4);
    EXPECT_EQ("defg", std::string(plx::test::AsText(ReadToEnd(f))));
    // A view keeps the stream length.
    auto view = f.CreateInputIterator();
    // The view takes over the length but not the position, so its four bytes start at offset 0.
    EXPECT_EQ("abcd", std::string(plx::test::AsText(ReadToEnd(*view))));
}

TEST(MemoryFilterTest, ViewsReadIndependently) {
    MemoryFilter f(6, true);
    std::memcpy(f.Begin(), "abcdef", 6);
    FilterReader r(&f);
    r.Get();
    r.Get();
    // The filter has given out "ab" by now, yet a view made from it starts at 'a'. The alternating
    // reads then show that neither position moves the other.
    r.ReturnWindow();
    auto view = f.CreateInputIterator();
    EXPECT_STREQ("MemoryFilter", view->GetName());
    FilterReader v(view.get());
    EXPECT_EQ('a', v.Get());
    EXPECT_EQ('c', r.Get());
    EXPECT_EQ('b', v.Get());
}

TEST(MemoryFilterTest, OutputCannotMakeIterator) {
    MemoryFilter out(0, false);
    // An output can seek, so it is the IsInputFilter half of the condition that fails.
    EXPECT_RAISES(out.CreateInputIterator(), "CanSeek() && IsInputFilter()",
                  "CreateInputIterator is not supported by this filter");
}

TEST(MemoryFilterTest, ResetBufferForgetsWhatWasWritten) {
    MemoryFilter out(0, false);
    FilterWriter w(&out);
    w.WriteBuffer("abc", 3);
    w.Flush();
    // The writer was flushed before the reset, so nothing of "abc" is pending when it is used
    // again.
    out.ResetBuffer();
    EXPECT_EQ(0u, out.Count());
    w.WriteBuffer("x", 1);
    w.Flush();
    out.SwitchToInput();
    // Reads the block from its start, so "x" must have replaced "abc" and not followed it.
    EXPECT_EQ("x", Text(out, out.Size()));
}

TEST(MemoryFilterTest, DecodeAllHelpersRoundTripThroughMemory) {
    // Passes the filter through unchanged, so only the helpers' own splitting and joining is
    // tested. The 12-byte text is not a multiple of 5, so the last piece can be a short one.
    auto identity = [](std::unique_ptr<Filter> f) { return f; };
    for (size_t window : {0, 1, 5}) {
        for (size_t step : {0, 1, 3}) {
            SCOPED_TRACE(testing::Message() << window << "/" << step);
            EXPECT_EQ("hello, world",
                      plx::test::DecodeAllString(identity, "hello, world", {window, step}));
        }
    }
    EXPECT_EQ(plx::test::ToBytes("abc"), plx::test::EncodeAll(identity, "abc"));
}
