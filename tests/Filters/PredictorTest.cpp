/*
 * Runs byte strings through the TIFF and PNG predictor filters and compares the result with
 * expected bytes. The decoding tests hand DecodeAll a factory from Tiff or Png, which wraps a
 * source filter in a decoder with the given row shape. Expected data comes from hand-worked
 * tables, from PngFilterRow as a separate encoder, or from a round trip through
 * PNGPredictorEncode. Bad row shapes must raise while the filter is being built.
 */
#include "Filters/PNGPredictorDecode.h"
#include "Filters/PNGPredictorEncode.h"
#include "Filters/TIFFPredictorDecode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Filters/FilterWriter.h"
#include "Filters/MemoryFilter.h"
#include "Support/DecodeAll.h"
#include "Support/Raises.h"

using plx::Filters::Filter;
using plx::Filters::PNGPredictorDecode;
using plx::Filters::PNGPredictorEncode;
using plx::Filters::TIFFPredictorDecode;
using plx::test::Bytes;
using plx::test::DecodeAll;

namespace {

// Gives back a factory, not a filter, so that every decoding run gets a decoder with no state left
// from the run before. The numbers are captured by value because the lambda outlives this call.
auto Tiff(int64_t columns, int64_t colors, int64_t bpc) {
    return [=](std::unique_ptr<Filter> src) -> std::unique_ptr<Filter> {
        return std::make_unique<TIFFPredictorDecode>(std::move(src), columns, colors, bpc);
    };
}

auto Png(int64_t columns, int64_t colors, int64_t bpc) {
    return [=](std::unique_ptr<Filter> src) -> std::unique_ptr<Filter> {
        return std::make_unique<PNGPredictorDecode>(std::move(src), columns, colors, bpc);
    };
}

// Applies PNG filter `type` to a row, written out the way the format defines it.
Bytes PngFilterRow(int type, const Bytes& raw, const Bytes& prev, size_t bpp) {
    Bytes out(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        // The left neighbour is the same byte of the previous pixel, bpp bytes back. The first
        // pixel has none and uses 0, as does the upper-left byte c.
        const int a = i >= bpp ? raw[i - bpp] : 0;
        const int b = prev[i];
        const int c = i >= bpp ? prev[i - bpp] : 0;
        int pred = 0;
        switch (type) {
        case 1:
            pred = a;
            break;
        case 2:
            pred = b;
            break;
        case 3:
            // The sum is taken in int, so it does not wrap at 256: 200 and 100 give 150.
            pred = (a + b) / 2;
            break;
        case 4: {
            // Paeth picks whichever neighbour lies closest to a + b - c, ties going to a, then b.
            // With a = 10, b = 20, c = 15, p is 15 and the distances are 5, 5 and 0, so c is
            // chosen.
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                      pc = std::abs(p - c);
            pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            break;
        }
        default:
            break;
        }
        // The cast keeps the difference modulo 256, so 5 - 10 is stored as 251 and adding 10 back
        // gives 5.
        out[i] = static_cast<uint8_t>(raw[i] - pred);
    }
    return out;
}

} // namespace

// Samples narrower than a byte are added within their own width. Four 2-bit samples of 3 (0xFF)
// become 3, 2, 1, 0, which pack to 0xE4; in the 16-bit case 0xFFF0 + 0x0020 keeps only 0x0010.
TEST(TIFFPredictorTest, AddsEachSampleToTheSameComponentOfThePixelBefore) {
    const struct {
        const char* name;
        int64_t columns, colors, bpc;
        Bytes input, expected;
    } cases[] = {
        {"8 bits, 3 colours", 2, 3, 8, {10, 20, 30, 1, 2, 3}, {10, 20, 30, 11, 22, 33}},
        {"8 bits wrap modulo 256", 2, 1, 8, {250, 10}, {250, 4}},
        {"4 bits", 4, 1, 4, {0x11, 0x11}, {0x12, 0x34}},
        {"2 bits wrap", 4, 1, 2, {0xFF}, {0xE4}},
        {"1 bit, odd width padded", 3, 1, 1, {0xE0}, {0xA0}},
        {"16 bits big-endian modulo 65536",
         2,
         1,
         16,
         {0xFF, 0xF0, 0x00, 0x20},
         {0xFF, 0xF0, 0x00, 0x10}},
        {"each row starts afresh", 2, 1, 8, {1, 1, 5, 5}, {1, 2, 5, 10}},
        {"short last row", 3, 1, 8, {1, 1, 1, 7, 1}, {1, 2, 3, 7, 8}},
        {"empty input", 3, 1, 8, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, DecodeAll(Tiff(c.columns, c.colors, c.bpc), c.input));
        EXPECT_EQ(c.expected, DecodeAll(Tiff(c.columns, c.colors, c.bpc), c.input, {1, 1}));
    }
}

TEST(PNGPredictorTest, DecodesEveryRowFilterAgainstAReferenceEncoder) {
    // Rows of every type (and a type outside 1 to 4) over pixels of 1, 3 and 2x16-bit
    // bytes, decoded in one go and in one-byte pieces.
    for (const auto& [colors, bpc] : {std::pair{1, 8}, std::pair{3, 8}, std::pair{2, 16}}) {
        const size_t bpp = static_cast<size_t>(colors * bpc / 8);
        const size_t columns = 37;
        const size_t row_bytes = columns * bpp;
        // The row above the first one counts as all zeros, so prev starts that way.
        Bytes prev(row_bytes, 0), encoded, expected;
        // Twelve rows take each of the six type values twice.
        for (int row = 0; row < 12; ++row) {
            Bytes raw(row_bytes);
            for (size_t i = 0; i < row_bytes; ++i)
                raw[i] = static_cast<uint8_t>(i * 7 + row * 31 + (i * i) % 13);
            const int type = row % 6; // 0 to 4, then 5 which means None as well
            encoded.push_back(static_cast<uint8_t>(type));
            const Bytes filtered = PngFilterRow(type, raw, prev, bpp);
            encoded.insert(encoded.end(), filtered.begin(), filtered.end());
            expected.insert(expected.end(), raw.begin(), raw.end());
            // Prediction works on the unfiltered bytes, so the next row needs raw here, not
            // filtered.
            prev = raw;
        }
        SCOPED_TRACE(testing::Message() << colors << " colours, " << bpc << " bits");
        EXPECT_EQ(expected, DecodeAll(Png(columns, colors, bpc), encoded));
        EXPECT_EQ(expected, DecodeAll(Png(columns, colors, bpc), encoded, {1, 1}));
    }
}

// With one 8-bit colour, columns is also the row length in bytes, after the type byte. On a first
// row Paeth sees b = c = 0 and always picks a, so 1, 1, 1 decodes to 1, 2, 3.
TEST(PNGPredictorTest, HandlesTheListedRowCases) {
    const struct {
        const char* name;
        int64_t columns;
        Bytes input, expected;
    } cases[] = {
        {"two Up rows", 3, {2, 1, 2, 3, 2, 1, 1, 1}, {1, 2, 3, 2, 3, 4}},
        {"unknown type passes the row", 3, {7, 5, 6, 7}, {5, 6, 7}},
        {"Paeth on the first row is Sub", 3, {4, 1, 1, 1}, {1, 2, 3}},
        {"short last row is delivered", 3, {0, 1, 2, 3, 2, 1}, {1, 2, 3, 2}},
        {"type byte alone ends the data", 3, {0, 1, 2, 3, 2}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, DecodeAll(Png(c.columns, 1, 8), c.input));
    }
}

// The wrapping product is 2^30 * 4 * 16 = 2^36, which is 0 in 32 bits. The last case fits in 64
// bits but asks for rows of 2^30 bytes.
TEST(PredictorTest, HostileRowParametersRaiseInsteadOfSizingRowsWrongly) {
    const struct {
        const char* name;
        int64_t columns, colors, bpc;
    } cases[] = {
        {"zero columns", 0, 1, 8},
        {"negative columns", -5, 1, 8},
        {"zero colours", 4, 0, 8},
        {"too many colours", 4, 33, 8},
        {"bits not a sample width", 4, 1, 3},
        {"32-bit samples", 4, 1, 32},
        {"product wraps 32 bits", 0x40000000, 4, 16},
        {"huge columns", int64_t(1) << 40, 1, 8},
        {"row above the cap", int64_t(1) << 24, 32, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The unary plus turns both lambdas into plain function pointers, giving the list a single
        // element type.
        for (auto make : {+[](int64_t a, int64_t b, int64_t d) { Tiff(a, b, d)(nullptr); },
                          +[](int64_t a, int64_t b, int64_t d) { Png(a, b, d)(nullptr); }}) {
            try {
                make(c.columns, c.colors, c.bpc);
                ADD_FAILURE() << "no exception";
            } catch (const plx::Common::Exception& e) {
                EXPECT_EQ(0u, e.GetMessage().rfind("Invalid predictor parameters", 0))
                    << e.GetMessage();
            }
        }
    }
    EXPECT_THROW(PNGPredictorEncode(nullptr, 0), plx::Common::Exception);
}

// The second row is stored as differences from the first, 5 - 1 = 4 down to 5 - 4 = 1, behind its
// type byte 2. The two trailing 9s do not fill a row of four and are left out.
TEST(PNGPredictorEncodeTest, WritesUpRowsAndDropsAnIncompleteLastRow) {
    auto encoder = [](std::unique_ptr<Filter> sink) -> std::unique_ptr<Filter> {
        return std::make_unique<PNGPredictorEncode>(std::move(sink), 4);
    };
    const Bytes input = {1, 2, 3, 4, 5, 5, 5, 5, 9, 9};
    const Bytes expected = {2, 1, 2, 3, 4, 2, 4, 3, 2, 1};
    EXPECT_EQ(expected, plx::test::EncodeAll(encoder, input));
}

TEST(PNGPredictorEncodeTest, RoundTripsThroughTheDecoderForNarrowAndWideRows) {
    for (int64_t columns : {1, 7, 256, 1000}) {
        SCOPED_TRACE(columns);
        Bytes data(static_cast<size_t>(columns) * 9);
        // The i / 5 term keeps rows different at width 256, where i * 13 alone would repeat in
        // each row and leave only zero differences.
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13 + i / 5);
        const Bytes encoded = plx::test::EncodeAll(
            [columns](std::unique_ptr<Filter> sink) -> std::unique_ptr<Filter> {
                return std::make_unique<PNGPredictorEncode>(std::move(sink), columns);
            },
            data);
        // Nine rows add nine type bytes.
        EXPECT_EQ(data.size() + 9, encoded.size());
        EXPECT_EQ(data, DecodeAll(Png(columns, 1, 8), encoded));
    }
}
