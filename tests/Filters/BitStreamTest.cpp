/*
 * Checks bit-level reading and writing, with the most significant bit first. The reader takes
 * samples from a filter, one writer packs samples of a fixed width into a memory block, and the
 * other sends fields of varying width to a filter. Writers hold back a partly filled byte until
 * Flush, so the tests flush before they look at the output. The reader also serves to check the
 * block writer, through a round trip at widths 1 to 32.
 */
#include "Filters/BitStreamBufWriter.h"
#include "Filters/BitStreamFltWriter.h"
#include "Filters/BitStreamReader.h"
#include "Filters/MemoryFilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Support/DecodeAll.h"
#include "Support/Raises.h"

using plx::Filters::BitStreamBufWriter;
using plx::Filters::BitStreamReader;
using plx::test::MakeSource;

namespace {

std::string_view Text(const std::vector<uint8_t>& b) {
    return plx::test::AsText(b);
}

} // namespace

TEST(BitStreamReaderTest, ReadsSamplesMostSignificantBitFirst) {
    auto src = MakeSource("\xA5");
    BitStreamReader four(src.get(), 4);
    EXPECT_EQ(10u, four.GetSample());
    EXPECT_EQ(5u, four.GetSample());

    // The second argument limits the source window to one byte, so both 12-bit samples span
    // refills, and the second one starts in the middle of 0xCD.
    auto src12 = MakeSource("\xAB\xCD\xEF", 1);
    BitStreamReader twelve(src12.get(), 12);
    EXPECT_EQ(0xABCu, twelve.GetSample());
    EXPECT_EQ(0xDEFu, twelve.GetSample());
    // Running out of data raises the same message as a bad width, so the message alone doesn't
    // tell the two apart.
    EXPECT_RAISES_IN(twelve.GetSample(), "false", "BitsPerSample per sample is not valid.",
                     "plx::Filters::BitStreamReader::GetSample");

    auto src32 = MakeSource("\x12\x34\x56\x78\x9A");
    BitStreamReader wide(src32.get(), 32);
    EXPECT_EQ(0x12345678u, wide.GetSample());
    // Only the 8 bits of 0x9A are left, too few for a 32-bit sample; a short sample is refused,
    // not padded.
    EXPECT_RAISES_MSG(wide.GetSample(), "BitsPerSample per sample is not valid.");
}

TEST(BitStreamReaderTest, MixedWidthsSkipToTheNextByteAndSeeTheEnd) {
    // A 2-bit flag, two 4-bit values and the rest of the byte skipped, then a 12-bit value.
    auto src = MakeSource("\x6F\xF0\xAB\xC0");
    BitStreamReader r(src.get(), 8);
    EXPECT_TRUE(r.HasMoreData());
    EXPECT_EQ(1u, r.GetSample(2));
    EXPECT_EQ(0xBu, r.GetSample(4));
    EXPECT_EQ(0xFu, r.GetSample(4));
    // The three reads used 10 bits, so this drops the low six bits of 0xF0 and the next read
    // starts at 0xAB.
    r.SkipToByte();
    EXPECT_EQ(0xABCu, r.GetSample(12));
    EXPECT_TRUE(r.HasMoreData()); // four unread bits
    r.SkipToByte();
    EXPECT_FALSE(r.HasMoreData());
    EXPECT_RAISES_MSG(r.GetSample(0), "BitsPerSample per sample is not valid.");
    EXPECT_RAISES_MSG(r.GetSample(33), "BitsPerSample per sample is not valid.");
}

TEST(BitStreamReaderTest, RefusesWidthsOutsideOneToThirtyTwo) {
    auto src = MakeSource("abc");
    EXPECT_RAISES_MSG(BitStreamReader(src.get(), 0), "BitsPerSample per sample is not valid.");
    EXPECT_RAISES_MSG(BitStreamReader(src.get(), 33), "BitsPerSample per sample is not valid.");
}

TEST(BitStreamBufWriterTest, PacksSamplesAndPadsTheLastByte) {
    // The 0xEE fill makes sure that the zero bits in 0x30 come from the writer's padding and not
    // from a block that was zero beforehand.
    std::vector<uint8_t> out(4, 0xEE);
    BitStreamBufWriter w(out.data(), out.data() + out.size(), 4);
    for (uint32_t s : {1u, 2u, 3u}) w.PutSample(s);
    w.Flush();
    EXPECT_EQ(out.data() + 2, w.Position());
    EXPECT_EQ(0x12, out[0]);
    EXPECT_EQ(0x30, out[1]);
}

TEST(BitStreamBufWriterTest, EveryWidthRoundTripsThroughTheReader) {
    // Widths of 26 to 31 bits cannot sit beside a partly filled byte in 32 bits; they
    // must come out as intact as the others.
    for (uint32_t bits = 1; bits <= 32; ++bits) {
        SCOPED_TRACE(bits);
        // Shifting a 32-bit value by 32 is undefined in C++, so the full width needs its own mask.
        const uint32_t mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        std::vector<uint32_t> samples;
        for (uint32_t i = 0; i < 37; ++i) samples.push_back((i * 0x9E3779B9u) & mask);
        // Rounds the bit count up to whole bytes: 37 samples of 3 bits are 111 bits, which take 14
        // bytes. Position must then land exactly on the end of the block.
        std::vector<uint8_t> buf((37 * bits + 7) / 8);
        BitStreamBufWriter w(buf.data(), buf.data() + buf.size(), bits);
        for (uint32_t s : samples) w.PutSample(s | ~mask); // bits above the width are dropped
        w.Flush();
        ASSERT_EQ(buf.data() + buf.size(), w.Position());
        auto src = MakeSource(Text(buf));
        BitStreamReader r(src.get(), bits);
        for (uint32_t s : samples) ASSERT_EQ(s, r.GetSample());
    }
}

TEST(BitStreamBufWriterTest, RaisesInsteadOfWritingPastTheBlock) {
    std::vector<uint8_t> buf(1);
    BitStreamBufWriter w(buf.data(), buf.data() + buf.size(), 8);
    w.PutSample(1);
    w.PutSample(2);
    // The one-byte block is full after the first sample. The second PutSample is expected to pass,
    // and the error to surface in Flush.
    EXPECT_RAISES_MSG(w.Flush(), "Bit stream buffer overflow");
    EXPECT_RAISES_MSG(BitStreamBufWriter(buf.data(), buf.data(), 40),
                      "BitsPerSample per sample is not valid.");
}

// Fields are joined without gaps and the last byte is padded with zeros: 5 in 3 bits and 1 in 5
// bits make 101 00001, which is 0xA1.
TEST(BitStreamFltWriterTest, FieldsOfMixedWidthsReachTheFilterMostSignificantBitFirst) {
    struct Field {
        uint32_t value, width;
    };
    struct Case {
        const char* name;
        std::vector<Field> fields;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"three bits then five", {{5, 3}, {1, 5}}, {0xA1}},
        {"nine bits pad the second byte", {{0x1FF, 9}}, {0xFF, 0x80}},
        {"nothing written, nothing flushed", {}, {}},
        {"higher bits are masked off", {{0x1FF, 8}, {0, 0}}, {0xFF}},
        // A width of 0 writes nothing, also into an empty accumulator.
        {"width 0 alone", {{0xFFFFFFFF, 0}}, {}},
        {"width 0 before, between and after", {{1, 0}, {5, 3}, {1, 0}, {0x1F, 5}, {1, 0}}, {0xBF}},
        // A 32-bit field after a partial byte keeps every one of its bits.
        {"32 bits at bit 3", {{0, 3}, {0xFFFFFFFF, 32}, {0, 5}}, {0x1F, 0xFF, 0xFF, 0xFF, 0xE0}},
        {"31 bits at bit 7", {{1, 7}, {0x7FFFFFFF, 31}, {0, 2}}, {0x03, 0xFF, 0xFF, 0xFF, 0xFC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plx::Filters::MemoryFilter out(16, false);
        plx::Filters::BitStreamFltWriter writer(&out);
        for (const Field& f : c.fields) writer.PutBits(f.value, f.width);
        writer.Flush();
        EXPECT_EQ(c.bytes, std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.Count()));
        // The writer starts over after a flush.
        writer.PutBits(0xC, 4);
        writer.Flush();
        // Four bits 1100 and four of padding give 0xC0. Bits left over from the fields before the
        // first flush would change this byte.
        EXPECT_EQ(0xC0, out.GetBuffer()[out.Count() - 1]);
    }
    plx::Filters::MemoryFilter out(16, false);
    plx::Filters::BitStreamFltWriter writer(&out);
    EXPECT_RAISES_MSG(writer.PutBits(0, 33), "BitsPerSample per sample is not valid.");
}
