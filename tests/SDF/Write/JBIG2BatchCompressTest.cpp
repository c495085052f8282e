// Queued bi-level images replaced at save time by their JBIG2 form, which reads back as the
// same samples.
#include "SDF/Write/JBIG2BatchCompress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SDF/DocFixture.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "Support/PdfBuilder.h"

namespace plx::SDF {
namespace {

// Builds small PDFs in memory, queues their one-bit images on the document, runs the batch
// compressor and checks each object's dictionary and decoded samples. The helpers make
// pseudo-random samples and wrap them as hex-encoded image objects, so the input carries no JBIG2
// data of its own. Object numbers follow the order of the Add calls, with the catalog as 1, and
// the tests rely on that when they queue images or pair them with alternatives.
std::string Hex(const std::vector<uint8_t>& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const uint8_t b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out + ">";
}

// Samples of a `width` x `height` one-bit image (0 for black), padding bits white.
std::vector<uint8_t> Samples(uint32_t width, uint32_t height, uint32_t seed) {
    // Rows start on byte boundaries: a width of 13 takes (13 + 7) / 8 = 2 bytes.
    const size_t row_bytes = (width + 7) / 8;
    std::vector<uint8_t> rows(row_bytes * height);
    for (size_t i = 0; i < rows.size(); ++i) {
        // The sequence depends on the seed alone, so runs repeat. The byte comes from bits 16 to
        // 23 because the low bits of such a generator have short cycles.
        seed = seed * 1103515245u + 12345u;
        rows[i] = uint8_t(seed >> 16);
        // The tests compare whole bytes, padding included, so it needs a fixed value. At width 13
        // the last byte holds 5 samples, and 0xFF >> 5 = 0x07 sets the 3 bits left over.
        if (i % row_bytes == row_bytes - 1 && width % 8) rows[i] |= uint8_t(0xFF >> (width % 8));
    }
    return rows;
}

std::string Image(uint32_t width, uint32_t height, const std::string& entries,
                  const std::vector<uint8_t>& samples) {
    // The closing '>' counts towards /Length: 8 sample bytes give 17 characters.
    const std::string data = Hex(samples);
    return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
           std::to_string(height) + " " + entries + " /Filter /ASCIIHexDecode /Length " +
           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(JBIG2BatchCompressTest, QueuedImagesBecomeJBIG2AndReadBackTheSame) {
    // Widths 13, 1 and 9 leave padding in the last byte of a row; 8 and 40 fill it exactly.
    const uint32_t sizes[][2] = {{13, 4}, {8, 8}, {1, 3}, {40, 17}, {9, 1}};
    std::vector<std::vector<uint8_t>> samples;
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    for (uint32_t i = 0; i < 5; ++i) {
        samples.push_back(Samples(sizes[i][0], sizes[i][1], i + 1));
        // The fourth image (object 5) is a stencil mask, which has no colour space.
        const std::string entries = i == 3 ? "/ImageMask true /Decode [1 0]"
                                           : "/ColorSpace /DeviceGray /BitsPerComponent 1";
        b.Add(Image(sizes[i][0], sizes[i][1], entries, samples.back()));
    }
    auto doc = test::OpenDoc(b.Build("/Root 1 0 R"));
    JBIG2Queue& queue = doc->GetJBIG2Queue();
    for (uint32_t num = 2; num <= 6; ++num) queue.images.push_back(doc->GetObj(num));
    // Five images do not divide evenly into batches of two.
    queue.batch_size = 2;
    JBIG2BatchCompress(*doc);
    EXPECT_TRUE(queue.images.empty());

    for (uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        Obj* image = doc->GetObj(i + 2);
        EXPECT_TRUE(image->FindObj(Name(e_Filter))->IsName(e_JBIG2Decode));
        // Without /DecodeParms there is no /JBIG2Globals stream, so each image must decode from
        // its own data.
        EXPECT_EQ(nullptr, image->FindObj(Name(e_DecodeParms)));
        EXPECT_EQ(sizes[i][0], image->FindObj(Name(e_Width))->GetNumber());
        if (i == 3) {
            EXPECT_TRUE(image->FindObj(Name(e_ImageMask))->GetBool());
            // /Decode must survive, since it inverts how the mask's samples are read.
            EXPECT_NE(nullptr, image->FindObj(Name("Decode")));
        } else {
            EXPECT_TRUE(image->FindObj(Name(e_ColorSpace))->IsName(e_DeviceGray));
        }
        EXPECT_EQ(Text(samples[i]), test::StreamText(*doc, i + 2));
    }
}

TEST(JBIG2BatchCompressTest, ASmallerAlternativeTakesTheImagesPlace) {
    const std::vector<uint8_t> samples = Samples(64, 64, 9);
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    b.Add(Image(64, 64, "/ColorSpace /DeviceGray /BitsPerComponent 1", samples));
    b.Add("<< /Length 3 >>\nstream\nalt\nendstream");
    b.Add(Image(64, 64, "/ColorSpace /DeviceGray /BitsPerComponent 1", samples));
    // The raw samples take 8 * 64 = 512 bytes; alternatives of 3 and 2000 bytes fall on either
    // side of the JBIG2 size.
    b.Add("<< /Length 2000 >>\nstream\n" + std::string(2000, 'x') + "\nendstream");
    auto doc = test::OpenDoc(b.Build("/Root 1 0 R"));
    JBIG2Queue& queue = doc->GetJBIG2Queue();
    queue.images = {doc->GetObj(2), doc->GetObj(4)};
    // Each pair is the image's object number, then its alternative's.
    queue.alternatives = {{2, 3}, {4, 5}};
    JBIG2BatchCompress(*doc);
    EXPECT_TRUE(queue.alternatives.empty());
    // Image 2's alternative is smaller than its JBIG2 form; image 4's is not.
    EXPECT_EQ("alt", test::StreamText(*doc, 2));
    // The winning data now lives under number 2, so the alternative's own object is released; the
    // losing one, 5, is released too.
    EXPECT_TRUE(doc->GetObj(3)->IsFree());
    EXPECT_TRUE(doc->GetObj(4)->FindObj(Name(e_Filter))->IsName(e_JBIG2Decode));
    EXPECT_EQ(Text(samples), test::StreamText(*doc, 4));
    EXPECT_TRUE(doc->GetObj(5)->IsFree());
}

TEST(JBIG2BatchCompressTest, ImagesThatAreNotBiLevelOrLackTheirSizeStay) {
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    b.Add(Image(4, 2, "/ColorSpace /DeviceGray /BitsPerComponent 8", std::vector<uint8_t>(8, 7)));
    b.Add(Image(16, 1, "/ColorSpace /DeviceRGB /BitsPerComponent 1", std::vector<uint8_t>(6, 7)));
    // No /Width or /Height here, though the entries otherwise describe a one-bit gray image.
    b.Add("<< /Subtype /Image /ColorSpace /DeviceGray /BitsPerComponent 1 /Length 1 >>\nstream\n"
          "A\nendstream");
    // The one convertible image is queued last, so the three before it must not stop the run.
    b.Add(Image(8, 2, "/ColorSpace /DeviceGray /BitsPerComponent 1", {0x0F, 0xF0}));
    auto doc = test::OpenDoc(b.Build("/Root 1 0 R"));
    JBIG2Queue& queue = doc->GetJBIG2Queue();
    for (uint32_t num = 2; num <= 5; ++num) queue.images.push_back(doc->GetObj(num));
    // A batch size of zero must still get object 5 converted.
    queue.batch_size = 0;
    JBIG2BatchCompress(*doc);
    for (uint32_t num = 2; num <= 4; ++num) {
        // Object 4 never had a /Filter, so the lookup is tested for null before its name is read.
        EXPECT_FALSE(doc->GetObj(num)->FindObj(Name(e_Filter)) &&
                     doc->GetObj(num)->FindObj(Name(e_Filter))->IsName(e_JBIG2Decode))
            << num;
    }
    EXPECT_EQ(std::string("\x0F\xF0", 2), test::StreamText(*doc, 5));
    EXPECT_TRUE(doc->GetObj(5)->FindObj(Name(e_Filter))->IsName(e_JBIG2Decode));
}

} // namespace
} // namespace plx::SDF
