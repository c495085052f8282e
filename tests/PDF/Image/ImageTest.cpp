/*
 * Reads image properties and decoded samples from stream dictionaries built in memory. Add turns
 * dictionary entries and data into an Image, and Samples drains its decoding filter into bytes.
 * Most tests need the dictionary alone and leave the data empty. The JPEG 2000 tests encode a
 * known ramp first, then check how the colour space, bit depth, Decode array and samples follow
 * from the dictionary and the code-stream together. Those decodes depend on the library being
 * initialized, which the fixture does once for the whole suite.
 */
#include "PDF/Image/Image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Filters/Filter.h"
#include "Filters/FilterReader.h"
#include "PDF/ColorSpace.h"
#include "PDF/ObjectFixture.h"
#include "PDF/Quillo.h"
#include "SDF/Objects/Obj.h"
#include "Support/JP2Encoder.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::ColorSpace;
using plx::PDF::Image;
using plx::test::ObjectFixture;

// Built from iterators, so zero bytes inside encoded data are kept; going through a C string would
// cut the data at the first one.
std::string AsString(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Gives 3, 10, 17 and so on, wrapping modulo 256. The 36 samples used here end at 248, so they are
// all different and a swapped or dropped sample is noticed.
std::vector<uint8_t> Ramp(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
    return v;
}

// The reader works on a plain pointer to the filter, so the filter is declared first and is
// destroyed after the reader.
std::vector<uint8_t> Samples(const Image& image) {
    std::unique_ptr<plx::Filters::Filter> data = image.GetImageData();
    plx::Filters::FilterReader reader(data.get());
    std::vector<uint8_t> bytes;
    reader.ReadAll(bytes);
    return bytes;
}

class ImageTest : public ::testing::Test {
protected:
    // The JPEG 2000 decode parameters come from the image layer once the library runs.
    static void SetUpTestSuite() { plx::Quillo::Initialize(); }
    // The tests after these may need a process without the library.
    static void TearDownTestSuite() { plx::Quillo::Terminate(); }

    // The stream belongs to m_fx, which lives as long as the test body, so the returned Image may
    // be kept in a local variable.
    Image Add(const std::string& entries, const std::string& data = "") {
        const int num = m_fx.AddStream("/Type /XObject /Subtype /Image " + entries, data);
        return Image(m_fx.Get(num));
    }

    ObjectFixture m_fx;
};

TEST_F(ImageTest, CompressionKindOfFilterEntries) {
    // In an array, an image codec such as DCTDecode decides the kind wherever it stands. Among
    // general compressors the later one counts, as FlateDecode followed by RunLengthDecode gives
    // e_rle, and the ASCII filters leave the kind alone. Entries that are not names are passed
    // over, and names are compared with case.
    const struct {
        const char* filter;
        Image::Compression kind;
    } cases[] = {
        {"", Image::e_other},
        {"/Filter /JBIG2Decode", Image::e_jbig2},
        {"/Filter /CCITTFaxDecode", Image::e_ccitt},
        {"/Filter /JPXDecode", Image::e_jpx},
        {"/Filter /RunLengthDecode", Image::e_rle},
        {"/Filter /Fl", Image::e_other}, // abbreviations are not kinds
        {"/Filter /Crypt", Image::e_other},
        {"/Filter [/FlateDecode /DCTDecode]", Image::e_dct},
        {"/Filter [/ASCII85Decode /FlateDecode]", Image::e_flate},
        {"/Filter [/FlateDecode /RunLengthDecode]", Image::e_rle},
        {"/Filter [/LZWDecode /ASCIIHexDecode]", Image::e_lzw},
        {"/Filter [/DCTDecode /FlateDecode]", Image::e_dct}, // the first codec wins
        {"/Filter []", Image::e_other},
        {"/Filter [1 /flatedecode]", Image::e_other},
        {"/Filter 5", Image::e_other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(c.kind, Add(std::string("/Width 1 /Height 1 ") + c.filter).GetCompressionType());
    }
    EXPECT_EQ(Image::e_lzw, Image::CompressionFromFilterName("LZWDecode"));
    EXPECT_EQ(Image::e_other, Image::CompressionFromFilterName(nullptr));
}

TEST_F(ImageTest, SizesDefaultsAndIntents) {
    const Image rgb = Add("/Width 3 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8");
    // 3 x 2 pixels of 3 bytes. No Intent entry is given, so the next checks also show the default,
    // 1, which differs from the 4 that an unknown name gives.
    EXPECT_EQ(18u, rgb.GetImageDataSize());
    EXPECT_EQ(3, rgb.GetComponentNum());
    EXPECT_EQ(1, rgb.GetImageRenderingIntent());
    const Image bits = Add("/Width 9 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 1 "
                           "/Intent /Perceptual /Interpolate true");
    EXPECT_EQ(4u, bits.GetImageDataSize()); // rows of 2 bytes
    EXPECT_EQ(3, bits.GetImageRenderingIntent());
    EXPECT_TRUE(bits.IsImageInterpolate());
    EXPECT_EQ(4, Add("/Width 1 /Height 1 /Intent /Foo").GetImageRenderingIntent());

    // A mask gives neither BitsPerComponent nor ColorSpace; one bit of one grey component is
    // implied. The Mask array is handed back as it stands and does not count as a soft mask.
    const Image mask = Add("/Width 8 /Height 8 /ImageMask true /Decode [1 0] /Mask [1 2]");
    EXPECT_TRUE(mask.IsImageMask());
    EXPECT_EQ(1, mask.GetBitsPerComponent());
    EXPECT_EQ(1, mask.GetComponentNum());
    EXPECT_EQ(ColorSpace::e_device_gray, mask.GetImageColorSpace().GetType());
    ASSERT_NE(nullptr, mask.GetDecodeArray());
    EXPECT_TRUE(mask.GetMask()->IsArray());
    EXPECT_EQ(nullptr, mask.GetSoftMask());

    EXPECT_RAISES(Add("/Width 2 /Height 2 /BitsPerComponent 8").GetImageColorSpace(), "false",
                  "Bad cs");
    EXPECT_RAISES_MSG(Add("/Height 2").GetImageWidth(),
                      "The dictionary does not contain required key: Width");
}

TEST_F(ImageTest, ImageSizesAreWorkedOutInSixtyFourBitsAndCapped) {
    // 70000 x 70000 x 3 bytes wraps in 32 bits; the size is refused instead.
    EXPECT_RAISES_MSG(Add("/Width 70000 /Height 70000 /ColorSpace /DeviceRGB /BitsPerComponent 8")
                          .GetImageDataSize(),
                      "Image is too large");
    // A negative dimension is refused with the same message, and is not turned into a huge
    // unsigned size.
    EXPECT_RAISES_MSG(Add("/Width -4 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8")
                          .GetImageDataSize(),
                      "Image is too large");
}

TEST_F(ImageTest, JPEG2000ImagesTakeTheirSpaceFromTheCodeStreamOrComposeToRGB) {
    const std::string gray = AsString(plx::test::EncodeJPEG2000(4, 3, 1, Ramp(12), true));
    const std::string rgb = AsString(plx::test::EncodeJPEG2000(4, 3, 3, Ramp(36), true));
    const std::string base = "/Width 4 /Height 3 /Filter /JPXDecode ";

    const Image no_cs = Add(base + "/Decode [1 0]", gray);
    EXPECT_EQ(ColorSpace::e_device_gray, no_cs.GetImageColorSpace().GetType());
    EXPECT_EQ(nullptr, no_cs.GetDecodeArray()); // ignored without /ColorSpace
    EXPECT_EQ(8, no_cs.GetBitsPerComponent());
    EXPECT_EQ(Ramp(12), Samples(no_cs));

    EXPECT_EQ(ColorSpace::e_device_rgb, Add(base, rgb).GetImageColorSpace().GetType());
    // A header that cannot be read counts as RGB.
    EXPECT_EQ(ColorSpace::e_device_rgb, Add(base, "junk").GetImageColorSpace().GetType());

    // Without Decode, the image is composed to 8-bit RGB: the dictionary's DeviceCMYK and 16 bits
    // are both overruled, and the data is 4 x 3 x 3 = 36 bytes.
    const Image cmyk = Add(base + "/ColorSpace /DeviceCMYK /BitsPerComponent 16", rgb);
    EXPECT_EQ(ColorSpace::e_device_rgb, cmyk.GetImageColorSpace().GetType());
    EXPECT_EQ(8, cmyk.GetBitsPerComponent());
    EXPECT_EQ(Ramp(36), Samples(cmyk));
    // Decode has a pair for each CMYK component, so its presence keeps the declared space in
    // force, even though this code-stream has three components.
    const Image with_decode = Add(base + "/ColorSpace /DeviceCMYK /Decode [0 1 0 1 0 1 0 1]", rgb);
    EXPECT_EQ(ColorSpace::e_device_cmyk, with_decode.GetImageColorSpace().GetType());
}

// How each JPEG 2000 image decodes follows its colour space and /Decode: the coded samples
// come out as they are wherever the space or the Decode array must see them.
TEST_F(ImageTest, JPEG2000ImagesDecodeAsTheirOwnSamples) {
    const std::vector<uint8_t> one = Ramp(12);
    const std::vector<uint8_t> three = Ramp(36);
    // At 4 bits per component the 8-bit coded samples are reduced to their high four bits, still
    // one per byte: 80 becomes 5. An index or tint value then lies within 0 to 15.
    std::vector<uint8_t> one_4bit = one;
    for (uint8_t& b : one_4bit) b >>= 4;
    const int icc = m_fx.AddStream("/N 3", "");
    const int tint = m_fx.Add("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >>");
    // The empty program leaves its three inputs on the stack as the three outputs, which makes a
    // valid tint transform for a DeviceN space of three colorants.
    const int tint3 =
        m_fx.AddStream("/FunctionType 4 /Domain [0 1 0 1 0 1] /Range [0 1 0 1 0 1]", "{ }");
    // The expected bytes are the samples before Decode is applied, so the last case expects the
    // plain ramp despite its inverting array. The Indexed palette needs 16 colours of 3 bytes,
    // hence 96 hex digits.
    const struct {
        std::string entries;
        uint32_t comps;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"", 1, one}, // grey from the code-stream
        {"/ColorSpace [/Indexed /DeviceRGB 15 <" + std::string(96, '0') +
             ">] /BitsPerComponent 4 /Decode [0 15]",
         1, one_4bit},
        {"/ColorSpace [/Separation /Spot /DeviceRGB " + std::to_string(tint) +
             " 0 R] /BitsPerComponent 4 /Decode [0 1]",
         1, one_4bit},
        {"/ColorSpace [/DeviceN [/A /B /C] /DeviceRGB " + std::to_string(tint3) +
             " 0 R] /Decode [0 1 0 1 0 1]",
         3, three},
        {"/ColorSpace [/ICCBased " + std::to_string(icc) + " 0 R]", 3, three},
        {"/ColorSpace /DeviceRGB /Decode [1 0 1 0 1 0]", 3, three},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        // The source has to match the component count given to the encoder: 12 samples for one
        // component, 36 for three.
        const std::vector<uint8_t> src = c.comps == 1 ? one : three;
        const Image image = Add("/Width 4 /Height 3 /Filter /JPXDecode " + c.entries,
                                AsString(plx::test::EncodeJPEG2000(4, 3, c.comps, src, true)));
        EXPECT_EQ(c.expected, Samples(image));
    }
}

TEST_F(ImageTest, AJPEG2000FilterAfterAnotherDoesNotAskWithoutEnd) {
    // Probing the header of this image builds the JPEG 2000 decoder again, which asks about
    // the same image: the nested question gets the defaults.
    const Image image = Add("/Width 4 /Height 3 /Filter [/JPXDecode /JPXDecode]", "x");
    // The data is no code-stream, so the answer is the RGB fallback for an unreadable header.
    // Reaching this comparison at all shows that the nested questions came to an end.
    EXPECT_EQ(ColorSpace::e_device_rgb, image.GetImageColorSpace().GetType());
}

} // namespace
