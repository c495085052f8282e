/*
 * Checks PNG decoding against files that libpng itself writes in memory. A PngSpec and a block of
 * raw rows go through WritePng to become a file, Decode builds a PNGImage over those bytes, and
 * RowsOf reads the decoded rows back for comparison with the originals. Damaged files are made by
 * editing or cutting the written bytes. Bad PNG data is expected to give an image that is not
 * valid, while an error raised by the source has to reach the caller.
 */
#include "Image/PNGImage.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Filters/BufFilter.h"
#include "Filters/Filter.h"
#include "Support/DecodeAll.h"
#include "Support/Raises.h"

using plx::Img::Image;
using plx::Img::PNGImage;
using plx::test::Bytes;

namespace {

// The two flags have defaults, so a spec can be written as just width, height, colour type and bit
// depth. The transparency flag is meant for palette images, because WritePng then makes palette
// index 0 transparent.
struct PngSpec {
    uint32_t width, height;
    int color_type, bit_depth;
    bool interlaced = false;
    bool transparency = false;
};

// libpng calls this for each piece of output. The io pointer is the Bytes object that WritePng
// registered, so that object has to outlive the write struct.
void AppendToBytes(png_structp png, png_bytep data, size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Writes a PNG of the given kind whose rows are `rows` (each the PNG row size).
Bytes WritePng(const PngSpec& s, const Bytes& rows) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error handler is installed, so a libpng error jumps back here with a nonzero value. Both
    // structs are freed and an empty file is returned.
    if (setjmp(png_jmpbuf(png))) {
        ADD_FAILURE() << "libpng failed to write the fixture";
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendToBytes, nullptr);
    png_set_IHDR(png, info, s.width, s.height, s.bit_depth, s.color_type,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette and transparency must be set before png_write_info, which writes those chunks.
    // Four colours are enough for the indices 0 to 3 of a 2-bit image.
    if (s.color_type == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        png_set_PLTE(png, info, palette, 4);
    }
    if (s.transparency) {
        // One alpha entry covers index 0 only, and palette entries without a value count as
        // opaque.
        png_byte alpha[1] = {0};
        png_set_tRNS(png, info, alpha, 1, nullptr);
    }
    png_write_info(png, info);
    // The row size is derived from the buffer, so the caller must pass whole rows: 6 bytes at
    // height 3 give 2 bytes per row.
    const size_t row_bytes = rows.size() / s.height;
    std::vector<png_bytep> pointers;
    for (uint32_t y = 0; y < s.height; ++y)
        pointers.push_back(const_cast<png_bytep>(rows.data() + y * row_bytes));
    // png_write_image needs pointers to all rows at once and runs the interlace passes itself, so
    // plain and interlaced files share this path.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes Pattern(size_t n) {
    Bytes b(n);
    // The values start 0, 29, 58, 88. The i / 3 term stops the pattern from repeating every 256
    // bytes: byte 256 is 85, not 0, so a misplaced row shows up.
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 29 + i / 3);
    return b;
}

Bytes RowsOf(Image& image) {
    auto data = image.GetImageData();
    return plx::test::ReadToEnd(*data);
}

std::unique_ptr<PNGImage> Decode(const Bytes& file, size_t window = 0) {
    return std::make_unique<PNGImage>(plx::test::MakeSource(plx::test::AsText(file), window));
}

// Offset of the chunk of type `type` (its length field) in a PNG file.
size_t ChunkOffset(const Bytes& file, const char* type) {
    // Chunks begin after the 8-byte signature, and each takes 12 bytes besides its data: length,
    // type and CRC. IHDR sits at 8 with 13 data bytes, so the next chunk is at 33. When the type
    // is not found, the file size is returned.
    for (size_t pos = 8; pos + 8 <= file.size();) {
        const uint32_t len =
            uint32_t(file[pos]) << 24 | file[pos + 1] << 16 | file[pos + 2] << 8 | file[pos + 3];
        if (std::equal(type, type + 4, file.begin() + pos + 4)) return pos;
        pos += 12 + len;
    }
    return file.size();
}

// A source whose every refill fails.
class BrokenSource : public plx::Filters::BufFilter {
public:
    BrokenSource() : BufFilter(nullptr, 16, true) {}
    const char* GetName() const override { return "BrokenSource"; }
    void Flush() override {}

protected:
    size_t Process() override { PLX_RAISE("Source broke"); }
};

} // namespace

TEST(PNGImageTest, ErrorsOfTheSourcePassThrough) {
    // The exception must leave the constructor as it is, not be turned into an invalid image the
    // way bad PNG data is.
    EXPECT_RAISES_MSG(PNGImage(std::make_unique<BrokenSource>()), "Source broke");
}

TEST(PNGImageTest, DecodesUntransformedRowsAndRecordsTheFacts) {
    const struct {
        const char* name;
        PngSpec spec;
        size_t row_bytes;
        int model;
        int components;
        bool alpha;
    } cases[] = {
        {"gray 8-bit 3x2", {3, 2, PNG_COLOR_TYPE_GRAY, 8}, 3, Image::e_gray, 1, false},
        {"RGBA 8-bit 1x1", {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8}, 4, Image::e_rgb, 4, true},
        {"gray 1-bit width 10", {10, 3, PNG_COLOR_TYPE_GRAY, 1}, 2, Image::e_gray, 1, false},
        {"RGB 16-bit", {5, 4, PNG_COLOR_TYPE_RGB, 16}, 30, Image::e_rgb, 3, false},
        {"gray with alpha", {4, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8}, 8, Image::e_gray, 2, true},
        {"palette with transparency",
         {6, 2, PNG_COLOR_TYPE_PALETTE, 2, false, true},
         2,
         Image::e_palette,
         1,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Row sizes are rounded up to whole bytes: ten 1-bit pixels take 2 bytes, and five RGB
        // pixels of 16 bits take 30.
        Bytes rows = Pattern(c.row_bytes * c.spec.height);
        if (c.spec.color_type == PNG_COLOR_TYPE_PALETTE || c.spec.bit_depth < 8) {
            // Keep padding bits at the end of each row zero, as libpng hands them out.
            const int used_bits = int(c.spec.width) * c.spec.bit_depth % 8;
            // For width 10 at 1 bit, 2 bits of the last byte are used and the mask is 0xC0. For
            // width 6 at 2 bits it is 0xF0. When a row ends on a byte boundary the count is 0 and
            // nothing is masked.
            for (size_t y = 0; y < c.spec.height && used_bits; ++y)
                rows[(y + 1) * c.row_bytes - 1] &= static_cast<uint8_t>(0xFF << (8 - used_bits));
        }
        auto image = Decode(WritePng(c.spec, rows), 7);
        ASSERT_TRUE(image->IsValid());
        EXPECT_EQ(c.spec.width, image->GetWidth());
        EXPECT_EQ(c.spec.height, image->GetHeight());
        EXPECT_EQ(c.spec.bit_depth, image->GetBitsPerComponent());
        EXPECT_EQ(c.components, image->GetComponentNum());
        EXPECT_EQ(c.model, image->GetColorModel());
        EXPECT_EQ(c.alpha, image->HasAlpha());
        EXPECT_EQ(Image::e_png, image->GetImageFormat());
        // The rows come back just as written: 16-bit samples are not reduced and palette images
        // stay as indices.
        EXPECT_EQ(rows, RowsOf(*image));
        // Alpha samples stay interleaved with the colour, which is why RGBA counts 4 components,
        // so the separate alpha stream is empty even when HasAlpha is true.
        EXPECT_TRUE(plx::test::ReadToEnd(*image->GetAlphaData()).empty());
    }
}

TEST(PNGImageTest, InterlacedFileGivesTheRowsOfItsTwin) {
    // Neither 13 nor 11 is a multiple of 8, so the 8 by 8 interlace pattern is cut off at the
    // right and bottom edges.
    const PngSpec plain{13, 11, PNG_COLOR_TYPE_RGB, 8};
    PngSpec interlaced = plain;
    interlaced.interlaced = true;
    const Bytes rows = Pattern(13 * 3 * 11);
    auto image = Decode(WritePng(interlaced, rows));
    ASSERT_TRUE(image->IsValid());
    EXPECT_EQ(rows, RowsOf(*image));
    EXPECT_EQ(RowsOf(*Decode(WritePng(plain, rows))), RowsOf(*image));
}

TEST(PNGImageTest, TruncatedFileIsInvalidAndKeepsOnlyRowsReallyRead) {
    // Incompressible rows over several image data chunks, so that a cut in the last chunk
    // loses the last rows.
    const PngSpec spec{64, 256, PNG_COLOR_TYPE_GRAY, 8};
    Bytes rows(64 * 256);
    uint32_t x = 1;
    // The generator wraps modulo 2^32. Its top byte is taken because the low bits of such a
    // generator repeat after short periods.
    for (auto& b : rows) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    const Bytes file = WritePng(spec, rows);
    const Bytes cut(file.begin(), file.begin() + file.size() * 3 / 4);
    auto image = Decode(cut);
    EXPECT_FALSE(image->IsValid());
    EXPECT_EQ(0u, image->GetWidth());
    const Bytes got = RowsOf(*image);
    // The image reports width 0, yet its data still has the full 16384 bytes. The check stops the
    // test here on a mismatch, because the comparisons below step 64 bytes into the result from
    // both ends.
    ASSERT_EQ(rows.size(), got.size());
    // The first row decoded; the last one was never in the file and must not be made up
    // from bytes left over in libpng's buffers.
    EXPECT_TRUE(std::equal(rows.begin(), rows.begin() + 64, got.begin()));
    EXPECT_EQ(Bytes(64, 0), Bytes(got.end() - 64, got.end()));
}

TEST(PNGImageTest, BadDataGivesAnInvalidImage) {
    const PngSpec spec{4, 4, PNG_COLOR_TYPE_GRAY, 8};
    const Bytes file = WritePng(spec, Pattern(16));
    Bytes huge = file;
    // Claim 200000 x 200000 in the header (and mend its CRC, so only the size is wrong).
    const size_t ihdr = ChunkOffset(huge, "IHDR");
    // Counted from the start of the chunk, width is at 8 and height at 12, after the length and
    // type. The bytes 00 03 0D 40 are 200000 in big-endian order, so the rows would need 40 GB.
    for (size_t k : {size_t(8), size_t(12)}) {
        huge[ihdr + k] = 0x00;
        huge[ihdr + k + 1] = 0x03;
        huge[ihdr + k + 2] = 0x0D;
        huge[ihdr + k + 3] = 0x40;
    }
    // A chunk's CRC covers the type and the data but not the length: 4 + 13 = 17 bytes from offset
    // 4. It is stored big-endian right after them, at offset 21.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, huge.data() + ihdr + 4, 17));
    for (int k = 0; k < 4; ++k) huge[ihdr + 21 + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
    Bytes wide = huge;
    wide[ihdr + 9] = 0x10; // 0x00100D40: beyond the dimension limit

    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"not a PNG", plx::test::ToBytes("GIF89a and some more bytes")},
        {"signature only", Bytes(file.begin(), file.begin() + 8)},
        {"rows too large to hold", huge},
        {"wider than the limit", wide},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Construction has to finish without raising for each of these files, and only IsValid
        // tells that decoding failed.
        auto image = Decode(c.file);
        EXPECT_FALSE(image->IsValid());
    }
}

TEST(PNGImageTest, CriticalChunkChecksumsAreNotChecked) {
    const PngSpec spec{4, 4, PNG_COLOR_TYPE_GRAY, 8};
    const Bytes rows = Pattern(16);
    Bytes file = WritePng(spec, rows);
    const size_t idat = ChunkOffset(file, "IDAT");
    const uint32_t len =
        uint32_t(file[idat]) << 24 | file[idat + 1] << 16 | file[idat + 2] << 8 | file[idat + 3];
    // The CRC follows the 8 bytes of length and type and the data itself. XOR with a nonzero value
    // is certain to change the byte, so the stored checksum no longer matches.
    file[idat + 8 + len] ^= 0x55; // first byte of the IDAT CRC
    auto image = Decode(file);
    ASSERT_TRUE(image->IsValid());
    EXPECT_EQ(rows, RowsOf(*image));
}

TEST(PNGImageTest, HasNoColourProfile) {
    auto image = Decode(WritePng({1, 1, PNG_COLOR_TYPE_GRAY, 8}, {7}));
    // Asking for a profile raises an error, so callers cannot test for a null result instead.
    EXPECT_RAISES(image->GetICCProfile(), "false",
                  "GetICCProfile() cannot be called on this image.");
}
