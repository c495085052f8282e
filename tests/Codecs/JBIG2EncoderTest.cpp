// Pages coded by the JBIG2 encoder decode back bit for bit through the JBIG2 kit.
#include "Codecs/JBIG2Encoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Codecs/JBIG2Decoder.h"
#include "Support/Raises.h"

namespace plx::Platform {
namespace {

using Rows = std::vector<uint8_t>;

// A one-bit page, 1 for black, rows of (width + 7) / 8 bytes.
struct Page {
    uint32_t width;
    uint32_t height;
    Rows rows;

    // Width 33 gives 40 / 8 = 5 bytes. Widening before the addition keeps a width near 2^32 from
    // wrapping.
    size_t RowBytes() const { return (size_t(width) + 7) / 8; }
    // Pixels run from the high bit down: x = 10 sets 0x20 in the row's second byte. Points outside
    // the page are dropped, as they would land in padding bits, in another row or past the end of
    // rows.
    void Set(uint32_t x, uint32_t y) {
        if (x < width && y < height) rows[y * RowBytes() + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
};

Page Blank(uint32_t width, uint32_t height) {
    return Page{width, height, Rows((size_t(width) + 7) / 8 * height, 0)};
}

// Lines of text in a 5 x 7 pixel font, two pixels a font pixel, with word gaps.
Page TextPage(uint32_t width, uint32_t height) {
    static constexpr uint8_t kGlyphs[][7] = {
        {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, // A
        {0x1E, 0x11, 0x1E, 0x11, 0x11, 0x11, 0x1E}, // B
        {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}, // C
        {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, // H
        {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}, // I
        {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}, // L
        {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}, // M
        {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, // O
    };
    Page page = Blank(width, height);
    // A fixed start value, so every run draws the same text.
    uint32_t n = 7;
    // A line is begun only if its 14 pixel rows fit: a page 50 high gets lines at 4 and 24, but
    // none at 44, as 44 + 14 is past the end.
    for (uint32_t top = 4; top + 14 < height; top += 20) {
        for (uint32_t left = 3; left + 12 < width; left += 13) {
            // The product wraps modulo 2^32, which is well defined for unsigned values. The
            // choices below use shifted bits because the lowest bits of such a generator repeat
            // after a few steps.
            n = n * 1103515245u + 12345u;
            if ((n >> 16) % 6 == 0) continue; // a space
            const uint8_t* glyph = kGlyphs[(n >> 8) % 8];
            for (uint32_t gy = 0; gy < 14; ++gy) {
                for (uint32_t gx = 0; gx < 10; ++gx) {
                    // Halving gx and gy doubles the font pixel in both directions. 0x10 is the
                    // leftmost of the five columns, so gx = 9 tests 0x10 >> 4, the rightmost.
                    if (glyph[gy / 2] & (0x10 >> (gx / 2))) page.Set(left + gx, top + gy);
                }
            }
        }
    }
    return page;
}

// The page as the encoder takes it.
BiLevelImage ToImage(const Page& page) {
    return BiLevelImage{page.width, page.height, page.rows};
}

// Joins the shared segments and the page's own into one stream, shared ones first, because
// DecodePage takes a single buffer. The result has exactly the size of page.rows, so callers can
// compare whole vectors, padding bits included. A refusal is recorded as a failure and the rows
// are still returned.
Rows Decode(const std::vector<uint8_t>& globals, const std::vector<uint8_t>& page_data,
            const Page& page) {
    std::vector<uint8_t> data = globals;
    data.insert(data.end(), page_data.begin(), page_data.end());
    Rows out(page.rows.size(), 0);
    EXPECT_TRUE(JBIG2Decoder::DecodePage(data.data(), data.size(), page.height, page.RowBytes(),
                                         out.data()));
    return out;
}

TEST(JBIG2EncoderTest, PagesDecodeBackBitForBit) {
    struct Case {
        const char* name;
        Page page;
    };
    Page dots = Blank(1, 9);
    dots.Set(0, 0);
    dots.Set(0, 4);
    dots.Set(0, 8);
    Page full = Blank(33, 5);
    std::fill(full.rows.begin(), full.rows.end(), 0xFF);
    // Width 33 uses only the high bit of each row's fifth byte; the other seven are padding and
    // stay clear, or the comparison with the decoded rows would fail.
    for (size_t y = 0; y < full.height; ++y) full.rows[y * full.RowBytes() + 4] = 0x80;
    const Case cases[] = {
        {"a page of text", TextPage(620, 240)},
        {"an empty page", Blank(200, 100)},
        {"odd width", TextPage(37, 61)},
        {"one pixel wide", dots},
        {"all black, width 33", full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JBIG2Encoder encoder;
        encoder.AddPage(ToImage(c.page));
        const std::vector<uint8_t> globals = encoder.PagesComplete();
        // Each page carries all it needs, so there are no shared segments to put before it.
        EXPECT_TRUE(globals.empty());
        const std::vector<uint8_t> data = encoder.ProducePage(0);
        EXPECT_EQ(c.page.rows, Decode(globals, data, c.page));
    }
}

TEST(JBIG2EncoderTest, ABatchCodesEachPageOnItsOwn) {
    const Page pages[] = {TextPage(100, 50), Blank(9, 3), TextPage(64, 64)};
    JBIG2Encoder encoder;
    for (const Page& page : pages) {
        encoder.AddPage(ToImage(page));
    }
    EXPECT_EQ(3u, encoder.GetPageCount());
    const std::vector<uint8_t> globals = encoder.PagesComplete();
    // Pages are asked for last to first, so a page that relied on an earlier one having been
    // produced would show. The test-then-decrement form visits 2, 1, 0 and stops before the
    // unsigned index wraps.
    for (size_t i = 3; i-- > 0;) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages[i].rows, Decode(globals, encoder.ProducePage(i), pages[i]));
    }
    EXPECT_RAISES_MSG(encoder.ProducePage(3), "No such JBIG2 page");
}

TEST(JBIG2EncoderTest, TextCompressesAndOtherDepthsAreRefused) {
    const Page text = TextPage(800, 400);
    const std::vector<uint8_t> coded =
        JBIG2Encoder::EncodeGenericRegion(text.rows.data(), text.width, text.height,
                                          text.RowBytes());
    // 800 x 400 pixels take 100 * 400 = 40000 bytes, so the coded region must stay below 10000.
    EXPECT_LT(coded.size() * 4, text.rows.size());
    // Stops the test here for shorter data, as the size less 2 would wrap and index far outside
    // the vector.
    ASSERT_GE(coded.size(), 2u);
    EXPECT_EQ(0xFF, coded[coded.size() - 2]);
    EXPECT_EQ(0xAC, coded.back());

    JBIG2Encoder encoder;
    // Rows of eight-bit samples, rows cut short, an empty image.
    EXPECT_RAISES_MSG(encoder.AddPage(BiLevelImage{4, 4, Rows(16)}),
                      "JBIG2 pages must be one-bit images");
    // Nine pixels need 2 bytes a row, so three rows need 6 bytes; 5 is one short.
    EXPECT_RAISES_MSG(encoder.AddPage(BiLevelImage{9, 3, Rows(5)}),
                      "JBIG2 pages must be one-bit images");
    EXPECT_RAISES_MSG(encoder.AddPage(BiLevelImage{}), "JBIG2 pages must be one-bit images");
    // A refused image must not be counted as a page.
    EXPECT_EQ(0u, encoder.GetPageCount());
}

} // namespace
} // namespace plx::Platform
