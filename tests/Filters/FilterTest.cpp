/*
 * Tests the window protocol and the ownership of chained filters, using small filters built on
 * BufFilter. For an input, Size opens a window by calling Process when none is left, Begin points
 * at its unread part and Consume advances. For an output, the window is free room, and Process
 * drains what was written. AttachFilter takes ownership of a filter and ReleaseAttachedFilter
 * hands it back.
 */
#include "Filters/Filter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Filters/BufFilter.h"
#include "Support/Raises.h"

using plx::Filters::BufFilter;
using plx::Filters::Filter;

namespace {

// An input delivering `total` bytes 0, 1, 2, ... in windows of its buffer size; counts
// its refills and reports its destruction.
class PatternSource : public BufFilter {
public:
    PatternSource(size_t total, size_t buf_size, bool* destroyed = nullptr)
        : BufFilter(nullptr, buf_size, true), m_total(total), mp_destroyed(destroyed) {}
    ~PatternSource() override {
        if (mp_destroyed) *mp_destroyed = true;
    }
    const char* GetName() const override { return "PatternSource"; }
    void Flush() override {}
    int m_process_calls = 0;

protected:
    size_t Process() override {
        ++m_process_calls;
        // m_next never passes m_total, so the subtraction cannot wrap. With 20 bytes and a buffer
        // of 8 the refills give 8, 8, 4 and then 0, which means the end.
        size_t n = std::min(m_buf_size, m_total - m_next);
        for (size_t i = 0; i < n; ++i) mp_buf_begin[i] = static_cast<uint8_t>(m_next + i);
        m_next += n;
        return n;
    }

private:
    size_t m_total;
    size_t m_next = 0;
    // Not owned; the flag must outlive the filter, whose destructor writes to it.
    bool* mp_destroyed;
};

// A pass-through decoder, enough to build chains.
class Passthrough : public BufFilter {
public:
    explicit Passthrough(std::unique_ptr<Filter> src) : BufFilter(std::move(src), 16, true) {}
    const char* GetName() const override { return "Passthrough"; }
    void Flush() override {}

protected:
    // Reports the end at once, which is enough for tests that look at the links between filters
    // and at unsupported calls.
    size_t Process() override { return 0; }
};

// An output that records what it drains.
class RecordingSink : public BufFilter {
public:
    explicit RecordingSink(size_t buf_size) : BufFilter(nullptr, buf_size, false) {}
    const char* GetName() const override { return "RecordingSink"; }
    void Flush() override { Process(); }
    std::string m_drained;

protected:
    size_t Process() override {
        m_drained.append(reinterpret_cast<char*>(mp_buf_begin), mp_pos - mp_buf_begin);
        // Rewinding after the copy keeps the same bytes from being drained twice and makes the
        // whole buffer free again.
        mp_pos = mp_buf_begin;
        return m_buf_size;
    }
};

} // namespace

TEST(FilterTest, SourceFilterIsBottomOfChain) {
    auto bottom = std::make_unique<PatternSource>(0, 4);
    // Taken before the move below empties the unique_ptr; the object itself stays at the same
    // address.
    Filter* bottom_ptr = bottom.get();
    // A filter with nothing attached is its own source.
    EXPECT_EQ(bottom_ptr, bottom->GetSourceFilter());
    Passthrough top(std::make_unique<Passthrough>(std::move(bottom)));
    EXPECT_EQ(bottom_ptr, top.GetSourceFilter());
    EXPECT_EQ(bottom_ptr, top.GetAttachedFilter()->GetAttachedFilter());
}

TEST(FilterTest, ReattachingTheSameFilterKeepsIt) {
    bool destroyed = false;
    Passthrough top(std::make_unique<PatternSource>(0, 4, &destroyed));
    Filter* attached = top.GetAttachedFilter();
    // The temporary pointer names a filter that top already owns, so AttachFilter must recognise
    // it and keep a single owner without deleting it.
    top.AttachFilter(std::unique_ptr<Filter>(attached));
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(attached, top.GetAttachedFilter());
}

TEST(FilterTest, AttachingAnotherFilterDeletesTheOldOne) {
    // The flags are declared outside the block because the filters set them when it ends.
    bool first_gone = false, second_gone = false;
    {
        Passthrough top(std::make_unique<PatternSource>(0, 4, &first_gone));
        top.AttachFilter(std::make_unique<PatternSource>(0, 4, &second_gone));
        // The old filter goes at the moment of replacement, not when top is destroyed.
        EXPECT_TRUE(first_gone);
        EXPECT_FALSE(second_gone);
    }
    EXPECT_TRUE(second_gone);
}

TEST(FilterTest, ReleasedFilterOutlivesFormerOwner) {
    bool destroyed = false;
    std::unique_ptr<Filter> released;
    {
        Passthrough top(std::make_unique<PatternSource>(0, 4, &destroyed));
        released = top.ReleaseAttachedFilter();
        EXPECT_EQ(nullptr, top.GetAttachedFilter());
    }
    EXPECT_FALSE(destroyed);
    released.reset();
    EXPECT_TRUE(destroyed);
}

TEST(FilterTest, ExhaustedInputAnswersZeroAndBufferBegin) {
    PatternSource src(0, 8);
    // Asking repeatedly at the end must neither change the answer nor move the buffer pointer.
    EXPECT_EQ(0u, src.Size());
    uint8_t* begin = src.Begin();
    EXPECT_EQ(0u, src.Size());
    EXPECT_EQ(begin, src.Begin());
    EXPECT_EQ(0u, src.Size());
}

TEST(FilterTest, PartialConsumeKeepsRestWithoutRefill) {
    PatternSource src(20, 8);
    ASSERT_EQ(8u, src.Size());
    src.Consume(3);
    EXPECT_EQ(5u, src.Size());
    EXPECT_EQ(3, *src.Begin());
    // Five bytes are still unread, so Size and Begin answer without another Process call.
    EXPECT_EQ(1, src.m_process_calls);
    src.Consume(5);
    // The window is now used up, and Size refills it with bytes 8 to 15.
    EXPECT_EQ(8u, src.Size());
    EXPECT_EQ(8, *src.Begin());
    EXPECT_EQ(2, src.m_process_calls);
    // Count covers consumed bytes only, 3 and 5, not the new window.
    EXPECT_EQ(8u, src.Count());
}

TEST(FilterTest, ConsumingMoreThanTheWindowRaises) {
    PatternSource src(4, 8);
    // The window has to be open before Consume; it holds 4 bytes because the source ends there,
    // though the buffer has 8.
    ASSERT_EQ(4u, src.Size());
    EXPECT_RAISES_MSG(src.Consume(5), "Consumed 5 bytes of a window of 4");
}

TEST(FilterTest, SetCountReturnsPrevious) {
    PatternSource src(20, 16);
    src.Size();
    src.Consume(12);
    EXPECT_EQ(12u, src.SetCount(5));
    EXPECT_EQ(5u, src.Count());
}

TEST(FilterTest, NonSeekingFilterRaisesOnSeekTellAndIterator) {
    Passthrough dec(std::make_unique<PatternSource>(4, 4));
    EXPECT_FALSE(dec.CanSeek());
    EXPECT_RAISES(dec.Seek(0, Filter::e_begin), "false", "Seek is not supported by this filter");
    EXPECT_RAISES(dec.Tell(), "false", "Tell is not supported by this filter");
    EXPECT_RAISES(dec.CreateInputIterator(), "false",
                  "CreateInputIterator() is not supported by this filter");
    // Passthrough defines no decode name, so the base class answers with GetName.
    EXPECT_STREQ("Passthrough", dec.GetDecodeName());
}

TEST(FilterTest, ResetBufferOfOutputDiscardsUnsentBytes) {
    RecordingSink sink(8);
    std::memcpy(sink.Begin(), "abc", 3);
    sink.Consume(3);
    // The three bytes are dropped and not sent to Process, so only the later xy may show up in
    // m_drained.
    sink.ResetBuffer();
    EXPECT_EQ(0u, sink.Count());
    EXPECT_EQ(8u, sink.Size());
    std::memcpy(sink.Begin(), "xy", 2);
    sink.Consume(2);
    sink.Flush();
    EXPECT_EQ("xy", sink.m_drained);
}

TEST(FilterTest, InputResetBufferEmptiesWindow) {
    PatternSource src(20, 8);
    src.Size();
    src.Consume(2);
    src.ResetBuffer();
    EXPECT_EQ(0u, src.Count());
    // The six unread bytes are gone, so this Size has to call Process a second time.
    EXPECT_EQ(8u, src.Size());
    EXPECT_EQ(2, src.m_process_calls);
}
