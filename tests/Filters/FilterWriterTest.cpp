/*
 * Checks what FilterWriter puts into output filters and how it reacts when they run out of room.
 * Written collects the output of a callable in a memory filter and returns it as a string.
 * LimitedSink refuses room after a set number of bytes, and CopyEncoder forwards its window to the
 * filter below, so the tests can build chains and see Flush and FlushAll travel down them.
 */
#include "Filters/FilterWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Filters/BufFilter.h"
#include "Filters/FilterReader.h"
#include "Filters/MemoryFilter.h"
#include "Support/DecodeAll.h"
#include "Support/Raises.h"

using plx::Filters::BufFilter;
using plx::Filters::Filter;
using plx::Filters::FilterReader;
using plx::Filters::FilterWriter;
using plx::Filters::MemoryFilter;

namespace {

// A sink that takes `capacity` bytes in windows of 4, then refuses room.
class LimitedSink : public BufFilter {
public:
    explicit LimitedSink(size_t capacity) : BufFilter(nullptr, 4, false), m_capacity(capacity) {}
    const char* GetName() const override { return "LimitedSink"; }
    void Flush() override { Process(); }
    std::string m_taken;
    int m_flushes = 0;

protected:
    size_t Process() override {
        // Counts each drain, whether it comes from a full window or from Flush.
        ++m_flushes;
        m_taken.append(reinterpret_cast<char*>(mp_buf_begin), mp_pos - mp_buf_begin);
        mp_pos = mp_buf_begin;
        // The test comes after the append, so the window that reaches the capacity is still taken
        // and only the next one is refused. With capacity 8 that is two windows of 4.
        return m_taken.size() >= m_capacity ? 0 : m_buf_size;
    }

private:
    size_t m_capacity;
};

// Output pass-through encoder: writes its window into the attached filter on drain.
class CopyEncoder : public BufFilter {
public:
    // The base class is built first and takes the sink, so GetAttachedFilter is already valid when
    // m_out is made from it.
    explicit CopyEncoder(std::unique_ptr<Filter> sink)
        : BufFilter(std::move(sink), 3, false), m_out(GetAttachedFilter()) {}
    const char* GetName() const override { return "CopyEncoder"; }
    void Flush() override {
        Process();
        // Process copies the window but does not rewind it, so the reset is needed to keep a later
        // flush from sending the same bytes again. The writer below is flushed last, when it has
        // everything.
        ResetBuffer();
        m_out.Flush();
    }

protected:
    size_t Process() override {
        m_out.WriteBuffer(mp_buf_begin, static_cast<size_t>(mp_pos - mp_buf_begin));
        return m_buf_size;
    }

private:
    FilterWriter m_out;
};

template <typename Write> std::string Written(Write write) {
    MemoryFilter sink(0, false);
    FilterWriter w(&sink);
    write(w);
    // The writer is flushed before the sink's buffer and count are read, so that the result holds
    // all that was written.
    w.Flush();
    return std::string(reinterpret_cast<char*>(sink.GetBuffer()), sink.Count());
}

} // namespace

TEST(FilterWriterTest, NumbersAndHexText) {
    // Each byte gives two upper-case digits, with a leading zero where needed: 0x0a becomes 0A.
    EXPECT_EQ("0AFF", Written([](FilterWriter& w) { w.WriteHex("\x0a\xff", 2); }));
    EXPECT_EQ("0", Written([](FilterWriter& w) { w.WriteInt64(0); }));
    EXPECT_EQ("4294967295", Written([](FilterWriter& w) { w.WriteUInt(UINT_MAX); }));
    EXPECT_EQ("65535", Written([](FilterWriter& w) { w.WriteUShort(65535); }));
    // The value is written as unsigned, so -1 appears as 2^64 - 1.
    EXPECT_EQ("18446744073709551615", Written([](FilterWriter& w) { w.WriteInt64(-1); }));
    EXPECT_EQ("-2.5 1", Written([](FilterWriter& w) {
                  w.WriteDouble(-2.5);
                  w.WriteUChar(' ');
                  w.WriteDouble(1.0);
              }));
}

TEST(FilterWriterTest, WriteBufferSpansGrowingWindows) {
    std::string big(100000, 'q');
    // A different last byte reveals a tail that is lost or misplaced while the sink grows.
    big[99999] = 'e';
    EXPECT_EQ(big, Written([&](FilterWriter& w) {
                  EXPECT_EQ(big.size(), w.WriteBuffer(big.data(), big.size()));
                  // A null pointer is accepted when the size is zero.
                  EXPECT_EQ(0u, w.WriteBuffer(nullptr, 0));
              }));
}

TEST(FilterWriterTest, WriteFilterCopiesRemainingInput) {
    std::string data(5000, 'x');
    data[0] = 'a';
    data[4999] = 'z';
    auto src = plx::test::MakeSource(data, 333);
    FilterReader r(src.get());
    // Moves past the first byte, so the copy must start at the second one and leave out the a.
    r.Get();
    EXPECT_EQ(data.substr(1), Written([&](FilterWriter& w) { w.WriteFilter(r); }));
}

TEST(FilterWriterTest, RefusingSinkRaisesCorruptStream) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*write)(FilterWriter&);
        const char* function;
    } cases[] = {
        {"uchar",
         [](FilterWriter& w) {
             for (int i = 0; i < 20; ++i) w.WriteUChar('a');
         },
         "plx::Filters::FilterWriter::WriteUChar"},
        {"hex", [](FilterWriter& w) { w.WriteHex("0123456789", 10); },
         "plx::Filters::FilterWriter::WriteUChar"},
        {"buffer", [](FilterWriter& w) { w.WriteBuffer("0123456789abcdefghij", 20); },
         "plx::Filters::FilterWriter::WriteBuffer"},
        {"filter",
         [](FilterWriter& w) {
             auto src = plx::test::MakeSource(std::string(50, 'f'));
             FilterReader r(src.get());
             w.WriteFilter(r);
         },
         "plx::Filters::FilterWriter::WriteFilter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes more than 8 bytes, so each one meets the refusal after two full
        // windows.
        LimitedSink sink(8);
        FilterWriter w(&sink);
        EXPECT_RAISES_IN(c.write(w), "false", "Output stream is corrupt", c.function);
        // What was accepted before the refusal stays delivered, without loss or repetition.
        EXPECT_EQ(8u, sink.m_taken.size());
    }
}

TEST(FilterWriterTest, FlushAllFlushesEveryFilterDown) {
    auto sink = std::make_unique<LimitedSink>(1000);
    // The chain owns the sink after the move; this pointer stays valid as long as top lives.
    LimitedSink* sink_ptr = sink.get();
    CopyEncoder top(std::make_unique<CopyEncoder>(std::move(sink)));
    FilterWriter w(&top);
    // Five bytes do not fit one encoder window of 3, so the text reaches the sink in pieces and
    // must still join up.
    w.WriteBuffer("hello", 5);
    w.FlushAll();
    EXPECT_EQ("hello", sink_ptr->m_taken);
    // The top's Flush reached the sink once; FlushAll adds the middle and the sink.
    EXPECT_GE(sink_ptr->m_flushes, 2);
}
