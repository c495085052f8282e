#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Filters/Filter.h"
#include "Filters/FilterReader.h"
#include "PDF/ColorSpace.h"
#include "PDF/ContentReading.h"
#include "SDF/Objects/Obj.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::ColorSpace;
using plx::PDF::Element;

std::vector<uint8_t> Samples(const Element& el) {
    std::unique_ptr<plx::Filters::Filter> data = el.GetImageData();
    plx::Filters::FilterReader reader(data.get());
    std::vector<uint8_t> bytes;
    reader.ReadAll(bytes);
    return bytes;
}

class InlineImageTest : public plx::test::ContentTest {};

TEST_F(InlineImageTest, DictionaryGivesSizeComponentsAndSamples) {
    struct Case {
        const char* dict;
        std::string data;
        int32_t comps, bpc;
        size_t bytes;
    };
    const Case cases[] = {
        {"/W 4 /H 4 /BPC 8 /CS /G", std::string(16, 'x'), 1, 8, 16},
        {"/Width 4 /Height 4 /BitsPerComponent 8 /ColorSpace /RGB", std::string(48, 'x'), 3, 8, 48},
        {"/W 4 /H 4 /BPC 8", std::string(48, 'x'), 3, 8, 48},
        {"/W 4 /H 4 /BPC 8 /CS /CMYK", std::string(64, 'x'), 4, 8, 64},
        {"/W 4 /H 4 /BPC 8 /CS [/I /RGB 1 <000000FFFFFF>]", std::string(16, 'x'), 1, 8, 16},
        {"/W 3 /H 2 /BPC 1 /CS /G", "ab", 1, 1, 2},
        {"/W 8 /H 2 /BPC 8 /IM true", "ab", 1, 1, 2},
        {"/W 8 /H 2 /BPC 8 /IM false", "abcdef", 3, 1, 6},
        {"/W 4 /H 4 /BPC 8 /CS /CS0", std::string(64, 'x'), 4, 8, 64},
        {"/W 2 /H 1 /BPC 8 /CS /G /Foo", "ab", 1, 8, 2}, // an unknown key without a value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dict);
        m_doc = plx::test::ContentDoc();
        const int icc = m_doc.AddStream("/N 4", "");
        Read(std::string("BI ") + c.dict + " ID " + c.data + " EI 0 0 m S",
             "<< /ColorSpace << /CS0 [/ICCBased " + std::to_string(icc) + " 0 R] >> >>");
        Element& image = NextElement();
        ASSERT_EQ(Element::e_inline_image, image.GetType());
        EXPECT_EQ(c.comps, image.GetComponentNum());
        EXPECT_EQ(c.bpc, image.GetBitsPerComponent());
        EXPECT_EQ(c.bytes, image.GetImageDataSize());
        EXPECT_EQ(c.bytes, Samples(image).size());
        EXPECT_EQ(nullptr, image.GetXObject());
        // The stream goes on after EI.
        EXPECT_EQ(Element::e_path, NextElement().GetType());
    }
}

TEST_F(InlineImageTest, ColourSpaceResourceIsTheElementsSpace) {
    m_doc = plx::test::ContentDoc();
    const int icc = m_doc.AddStream("/N 4", "");
    Read("BI /W 1 /H 1 /BPC 8 /CS /CS0 /Mask [0 1] ID abcd EI",
         "<< /ColorSpace << /CS0 [/ICCBased " + std::to_string(icc) + " 0 R] >> >>");
    Element& image = NextElement();
    EXPECT_EQ(ColorSpace::e_icc, image.GetImageColorSpace().GetType());
    EXPECT_EQ(nullptr, image.GetMask());
    EXPECT_EQ(nullptr, image.GetSoftMask());
}

TEST_F(InlineImageTest, ImageWithoutColourSpace) {
    Read("BI /W 1 /H 1 /BPC 8 ID abc EI BI /W 8 /H 1 /IM true ID a EI");
    EXPECT_RAISES(NextElement().GetImageColorSpace(), "false", "Bad cs");
    EXPECT_EQ(ColorSpace::e_device_gray, NextElement().GetImageColorSpace().GetType());
}

TEST_F(InlineImageTest, FiltersDecodeTheSamples) {
    struct Case {
        const char* dict;
        const char* data;
        std::string samples;
    };
    const Case cases[] = {
        {"/F /AHx", "41 42 43 44>", "ABCD"},
        {"/Filter /ASCIIHexDecode", "414243 44 >", "ABCD"},
        {"/F [/AHx /RL]", "03 41 42 43 44 80>", "ABCD"},
        {"/F [/A85] /DP [null]", "5sdq,~>", "ABCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dict);
        Read(std::string("BI /W 4 /H 1 /BPC 8 /CS /G ") + c.dict + " ID " + c.data +
             " EI 1 w 0 0 m S");
        Element& image = NextElement();
        const std::vector<uint8_t> bytes = Samples(image);
        EXPECT_EQ(c.samples, std::string(bytes.begin(), bytes.end()));
        Element& path = NextElement();
        EXPECT_EQ(Element::e_path, path.GetType());
    }
}

TEST_F(InlineImageTest, DamagedDictionariesCostTheImageOnly) {
    // Each raises before any sample is read ("Inline image is missing W", "... H", "... BPC",
    // "Invalid inline image dictionary.", "JBIG2 filter is not allowed for inline images.",
    // "DP doesn't match filters", "Missing resource", "Image is too large"): the ID operator
    // is dropped (issue 12) and the content is read on after the image.
    const char* const dicts[] = {
        "/H 1 /BPC 8",
        "",
        "/W 1 /BPC 8",
        "/W 1 /H 1",
        "/H 1 /BPC 8 /W",
        "/W 1 /H 1 /BPC 1 /F /JBIG2Decode",
        "/W 1 /H 1 /BPC 1 /F [/AHx /JBIG2Decode]",
        "/W 1 /H 1 /BPC 1 /F [/Fl /DCT] /DP [null]",
        "/W 1 /H 1 /BPC 8 /CS /CS9",
        "/W 100000 /H 100000 /BPC 8",
    };
    for (const char* dict : dicts) {
        SCOPED_TRACE(dict);
        ReadRecording(std::string("BI ") + dict + " ID abc EI 0 0 m S");
        EXPECT_EQ(Element::e_path, NextElement().GetType());
        EXPECT_TRUE(HasIssue(12));
    }
}

TEST_F(InlineImageTest, ShortDataKeepsWhatArrived) {
    // The stream ends inside the samples: the image holds the bytes present.
    Read("BI /W 10 /H 10 /BPC 8 /CS /G ID abc");
    Element& image = NextElement();
    EXPECT_EQ(3u, image.GetImageDataSize());
}

TEST_F(InlineImageTest, SamplesRunningIntoEIAndReadingOnAfterIt) {
    // Data followed directly by EI: both bytes are taken and the stream goes on.
    Read("BI /W 2 /H 1 /BPC 8 /CS /G ID abEI 0 0 m S");
    Element& image = NextElement();
    const std::vector<uint8_t> bytes = Samples(image);
    EXPECT_EQ("ab", std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(Element::e_path, NextElement().GetType());
}

TEST_F(InlineImageTest, DamagedCompressedSamplesEndAtTheEIWithinThem) {
    // Flate data cut short: inflate reads on through "EI Q 0 0 m" and fails there. The
    // samples end at the EI, and the operators after it are read.
    const std::string cut{'x', '\x9c', 'c', '`', '\x18', '\x05', '4'};
    Read("q BI /W 27 /H 13 /BPC 8 /CS /RGB /F /Fl ID " + cut + "EI Q 0 0 m S");
    const std::vector<Element::Type> expected = {Element::e_group_begin, Element::e_inline_image,
                                                 Element::e_group_end, Element::e_path};
    EXPECT_EQ(expected, Types());
}

TEST_F(InlineImageTest, SamplesThatRunPastTheirEIEndAtIt) {
    // Decoders that read on past the samples into "EI Q 0 0 m S": data without its end mark
    // (A85 without "~>", RunLength without 128), which ends only with the content, and
    // Flate data that fails before the first EI, which is followed to the next one. Either
    // way the operators after the EI are read.
    struct Case {
        const char* name;
        std::string data;
    };
    const Case cases[] = {
        {"ASCII85 without its end mark", "/F /A85 ID 5sdq, "},
        {"RunLength without its end mark", "/F /RL ID \x03"
                                           "ABCD "},
        {"Flate failing before the EI", std::string("/F /Fl ID x\x9c\xff) ) <zz ")},
    };
    const std::vector<Element::Type> expected = {Element::e_group_begin, Element::e_inline_image,
                                                 Element::e_group_end, Element::e_path};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read("q BI /W 4 /H 1 /BPC 8 /CS /G " + c.data + "EI Q 0 0 m S");
        EXPECT_EQ(expected, Types());
    }
}

} // namespace
