/*
 * Compares FlateDecode and FlateEncode with zlib used directly as the reference. Inflater and
 * Deflater wrap the filters as factories for DecodeAll and EncodeAll, which build the chain and
 * run the data through it. The decoder is tested with many window cuts, damaged input and bytes
 * following the stream. The encoder must write a complete stream on Flush, and it raises when its
 * sink gives no room for it.
 */
#include "Filters/FlateDecode.h"
#include "Filters/FlateEncode.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Filters/BufFilter.h"
#include "Filters/FilterWriter.h"
#include "Filters/MemoryFilter.h"
#include "Support/DecodeAll.h"
#include "Support/Raises.h"

using plx::Filters::Filter;
using plx::Filters::FlateDecode;
using plx::Filters::FlateEncode;
using plx::test::Bytes;
using plx::test::DecodeAll;
using plx::test::DecodeOptions;
using plx::test::EncodeAll;

namespace {

std::unique_ptr<Filter> Inflater(std::unique_ptr<Filter> src) {
    return std::make_unique<FlateDecode>(std::move(src));
}

std::unique_ptr<Filter> Deflater(std::unique_ptr<Filter> sink) {
    return std::make_unique<FlateEncode>(std::move(sink));
}

// Text-like bytes that compress well but are not a single run.
Bytes Sample(size_t n) {
    Bytes b(n);
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        // The unsigned product wraps modulo 2^32 by design. The fixed seed gives the same bytes on
        // each run, and the letter is taken from the upper bits because the low bits of such a
        // generator repeat quickly.
        x = x * 1103515245u + 12345u;
        b[i] = static_cast<uint8_t>('a' + (x >> 16) % 7);
    }
    return b;
}

Bytes ZlibCompress(const Bytes& data) {
    // The bound is the worst case; compress2 changes len to the size really used, and the vector
    // is cut to it.
    uLongf len = compressBound(data.size());
    Bytes out(len);
    EXPECT_EQ(Z_OK, compress2(out.data(), &len, data.data(), data.size(), 6));
    out.resize(len);
    return out;
}

Bytes RawDeflate(const Bytes& data) {
    z_stream zs{};
    // Negative window bits ask zlib for bare deflate data without header or checksum.
    EXPECT_EQ(Z_OK, deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY));
    // deflateBound depends on the settings made by deflateInit2, so it comes after it. With that
    // much room a single Z_FINISH call reaches the end of the stream.
    Bytes out(deflateBound(&zs, data.size()));
    zs.next_in = const_cast<uint8_t*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(Z_STREAM_END, deflate(&zs, Z_FINISH));
    // total_out has to be read before deflateEnd releases the stream state.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// An output sink that never gives room.
class RefusingSink : public plx::Filters::BufFilter {
public:
    RefusingSink() : BufFilter(nullptr, 0, false) {}
    const char* GetName() const override { return "RefusingSink"; }
    void Flush() override {}

protected:
    size_t Process() override { return 0; }
};

} // namespace

TEST(FlateTest, DecodesWhateverWayTheInputAndOutputAreCut) {
    const Bytes data = Sample(100000);
    const Bytes packed = ZlibCompress(data);
    const struct {
        const char* name;
        DecodeOptions options;
    } cases[] = {
        {"whole source", {}},
        {"one-byte source windows", {1, 0}},
        {"odd source windows, odd reads", {7, 333}},
        {"reads of one byte", {4096, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The options give the source window first and the read size second; how the data is cut
        // must not change the result.
        EXPECT_EQ(data, DecodeAll(Inflater, packed, c.options));
    }
}

TEST(FlateTest, LargeExpansionFromShortInputLosesNothing) {
    const Bytes data(1 << 20, 'x');
    const Bytes packed = ZlibCompress(data);
    // A megabyte from under 2000 bytes is more than 500 to 1, so the decoder must go on delivering
    // output long after it has taken in the source bytes.
    ASSERT_LT(packed.size(), 2000u);
    EXPECT_EQ(data, DecodeAll(Inflater, packed));
    EXPECT_EQ(data, DecodeAll(Inflater, packed, {1, 0}));
}

TEST(FlateTest, DamagedStreamsEndQuietlyAfterWhatDecoded) {
    const Bytes data = Sample(20000);
    const Bytes packed = ZlibCompress(data);

    SCOPED_TRACE("cut in the middle");
    const Bytes cut(packed.begin(), packed.begin() + packed.size() / 2);
    const Bytes head = DecodeAll(Inflater, cut);
    ASSERT_FALSE(head.empty());
    ASSERT_LT(head.size(), data.size());
    // The output must be a true beginning of the data: not empty, shorter than the whole, and
    // without wrong bytes at its end.
    EXPECT_TRUE(std::equal(head.begin(), head.end(), data.begin()));

    SCOPED_TRACE("wrong Adler-32 trailer");
    Bytes bad_sum = packed;
    // Flipping all bits of the last checksum byte guarantees a mismatch, yet the data before it is
    // already decoded and is expected in full.
    bad_sum.back() ^= 0xFF;
    EXPECT_EQ(data, DecodeAll(Inflater, bad_sum));

    SCOPED_TRACE("garbage instead of a zlib header");
    // The header check fails before anything is decoded, so the result is empty.
    EXPECT_TRUE(DecodeAll(Inflater, std::string_view("not deflate data at all")).empty());

    SCOPED_TRACE("empty source");
    EXPECT_TRUE(DecodeAll(Inflater, std::string_view()).empty());
}

TEST(FlateTest, BytesAfterTheStreamAreLeftUnread) {
    const Bytes data = Sample(5000);
    Bytes packed = ZlibCompress(data);
    const std::string tail = "endstream";
    packed.insert(packed.end(), tail.begin(), tail.end());

    FlateDecode flate(plx::test::MakeSource(plx::test::AsText(packed)));
    EXPECT_EQ(data, plx::test::ReadToEnd(flate));
    EXPECT_EQ(0u, flate.Size()); // stays at the end
    auto source = flate.ReleaseAttachedFilter();
    // The decoder gets the tail in the same source window as the stream, so it must hand back what
    // it did not use.
    EXPECT_EQ(tail, std::string(plx::test::AsText(plx::test::ReadToEnd(*source))));
}

TEST(FlateTest, RawModeReadsBareDeflateData) {
    const Bytes data = Sample(3000);
    const Bytes raw = RawDeflate(data);
    auto raw_inflater = [](std::unique_ptr<Filter> src) -> std::unique_ptr<Filter> {
        // The last argument selects raw mode.
        return std::make_unique<FlateDecode>(std::move(src), 0, true);
    };
    EXPECT_EQ(data, DecodeAll(raw_inflater, raw, {5, 0}));
    // The zlib form is not bare deflate data.
    EXPECT_NE(data, DecodeAll(raw_inflater, ZlibCompress(data)));
}

TEST(FlateTest, EncoderRoundTripsAndWritesTheDefaultHeader) {
    // Zero is included because even empty input must give a valid stream with a header.
    for (size_t n : {size_t(0), size_t(1), size_t(255), size_t(256), size_t(257), size_t(70000)}) {
        SCOPED_TRACE(n);
        const Bytes data = Sample(n);
        const Bytes packed = EncodeAll(Deflater, data);
        ASSERT_GE(packed.size(), 2u);
        // 0x78 stands for deflate with a 32K window and 0x9C for the default level; read together
        // as 30876 they divide by 31, as zlib requires.
        EXPECT_EQ(0x78, packed[0]);
        EXPECT_EQ(0x9C, packed[1]);
        // One spare byte gives a usable buffer for n = 0 and would let an overlong result show.
        Bytes back(n + 1);
        uLongf len = back.size();
        ASSERT_EQ(Z_OK, uncompress(back.data(), &len, packed.data(), packed.size()));
        back.resize(len);
        EXPECT_EQ(data, back);
        EXPECT_EQ(data, DecodeAll(Inflater, packed));
    }
}

TEST(FlateTest, EncoderNamesItsDecoderAndRefusesWritesAfterFlush) {
    FlateEncode enc(std::make_unique<plx::Filters::MemoryFilter>(0, false));
    EXPECT_STREQ("FlateEncode", enc.GetName());
    EXPECT_STREQ("FlateDecode", enc.GetDecodeName());
    plx::Filters::FilterWriter w(&enc);
    w.WriteBuffer("abc", 3);
    w.Flush();
    // No room is offered once the stream is finished, since more data could not be added to it.
    EXPECT_EQ(0u, enc.Size());
    enc.Flush(); // a second flush changes nothing
}

TEST(FlateTest, EncoderOverASinkWithoutRoomRaises) {
    FlateEncode enc(std::make_unique<RefusingSink>());
    plx::Filters::FilterWriter w(&enc);
    // Three bytes fit in the encoder's own buffer, so the sink's refusal shows up only in the
    // Flush below.
    w.WriteBuffer("abc", 3);
    EXPECT_RAISES_IN(w.Flush(), "avail_out != 0", "The attached stream is corrupt",
                     "plx::Filters::FlateEncode::Process");

    FlateEncode empty(std::make_unique<RefusingSink>());
    // With nothing buffered, Flush skips to writing the end of the stream, and the error names
    // Flush and not Process.
    EXPECT_RAISES_IN(empty.Flush(), "avail_out != 0", "The attached stream is corrupt",
                     "plx::Filters::FlateEncode::Flush");
}
