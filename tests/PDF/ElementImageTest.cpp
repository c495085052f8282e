/*
 * Checks how elements present images and forms: the values read from an image dictionary, the
 * choice between image, form and nothing, the replacement of an XObject, and the decoded bitmap.
 * Most tests write a small page, read it through the fixture and question the element that Do
 * produces. The others hand an XObject straight to an ElementBuilderImpl. Objects have to be added
 * before the page is opened, since opening writes the file from what was added so far.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Image/Bitmap.h"
#include "PDF/ColorSpace.h"
#include "PDF/ContentReading.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/FormXObj.h"
#include "PDF/Content/ShadowElement.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::ColorSpace;
using plx::PDF::Element;
using plx::PDF::ElementBuilderImpl;

// ImageOf may be called several times in a test. Each call opens a new document in place of the
// last one, so an element from an earlier call must be used before the next call.
class ElementImageTest : public plx::test::ContentTest {
protected:
    // Reads "/I Do" with the image XObject `dict` (with `data`) as /I, after `before`.
    Element& ImageOf(const std::string& dict, const std::string& data,
                     const std::string& before = "") {
        // The stream is added before Read, which writes it into the file; its number then goes
        // into the page's resources.
        const int image = m_doc.AddStream(dict, data);
        Read(before + " /I Do", "<< /XObject << /I " + std::to_string(image) + " 0 R >> >>");
        Element& el = NextElement();
        // The image must be the first element of the page, so `before` may only hold operators
        // that give no element, such as ri.
        if (el.GetType() != Element::e_image) throw std::runtime_error("no image element");
        return el;
    }
};

TEST_F(ElementImageTest, ImageXObjectViewReadsItsDictionary) {
    struct Case {
        const char* dict;
        int32_t width, height, bits, components;
        uint32_t size;
        bool mask;
        ColorSpace::Type space;
    };
    // The sizes follow from rows padded to whole bytes: 3 pixels of 3 * 8 bits are 9 bytes, times
    // 2 rows is 18; 5 pixels of 1 bit take 1 byte, times 2 rows is 2; the 9 bits of the mask take
    // 2 bytes. A width of 10.9 counts as 10, so the CMYK row is 10 * 4 = 40 bytes.
    const Case cases[] = {
        {"/Width 3 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB", 3, 2, 8, 3, 18, false,
         ColorSpace::e_device_rgb},
        {"/Width 5 /Height 2 /BitsPerComponent 1 /ColorSpace /DeviceGray", 5, 2, 1, 1, 2, false,
         ColorSpace::e_device_gray},
        {"/Width 10.9 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceCMYK", 10, 1, 8, 4, 40,
         false, ColorSpace::e_device_cmyk},
        // A mask has one bit whatever it says, and the grey space.
        {"/Width 9 /Height 1 /BitsPerComponent 8 /ImageMask true", 9, 1, 1, 1, 2, true,
         ColorSpace::e_device_gray},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dict);
        // The stream has no data, so the size checked below can only come from the dictionary.
        Element& el = ImageOf(std::string("/Subtype /Image ") + c.dict, "");
        EXPECT_EQ(c.width, el.GetImageWidth());
        EXPECT_EQ(c.height, el.GetImageHeight());
        EXPECT_EQ(c.bits, el.GetBitsPerComponent());
        EXPECT_EQ(c.components, el.GetComponentNum());
        EXPECT_EQ(c.size, el.GetImageDataSize());
        EXPECT_EQ(c.mask, el.IsImageMask());
        EXPECT_EQ(c.space, el.GetImageColorSpace().GetType());
    }
}

TEST_F(ElementImageTest, ImageXObjectFlagsMasksAndIntent) {
    Element& plain = ImageOf("/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                             "/ColorSpace /DeviceGray",
                             "a", "/Saturation ri");
    EXPECT_FALSE(plain.IsImageInterpolate());
    EXPECT_EQ(nullptr, plain.GetMask());
    EXPECT_EQ(nullptr, plain.GetSoftMask());
    EXPECT_EQ(nullptr, plain.GetDecodeArray());
    EXPECT_EQ(2, plain.GetImageRenderingIntent()) << "the state's intent";

    // Added after the first page was opened, the mask gets into a file only when ImageOf opens the
    // next one.
    const int smask = m_doc.AddStream(
        "/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "b");
    Element& full =
        ImageOf("/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray "
                "/Interpolate true /Intent /Perceptual /Decode [1 0] /Mask [0 10] /SMask " +
                    std::to_string(smask) + " 0 R",
                "a", "/Saturation ri");
    EXPECT_TRUE(full.IsImageInterpolate());
    ASSERT_NE(nullptr, full.GetMask());
    EXPECT_TRUE(full.GetMask()->IsArray());
    // The reference in the dictionary has to lead to the mask object itself.
    EXPECT_TRUE(m_doc.Obj(smask)->IsIdentical(full.GetSoftMask()));
    ASSERT_NE(nullptr, full.GetDecodeArray());
    EXPECT_EQ(2u, full.GetDecodeArray()->Size());
    // The image's own /Intent wins over the ri operator, which alone would give 2 as above.
    EXPECT_EQ(3, full.GetImageRenderingIntent());
    EXPECT_EQ(full.GetXObject(), full.GetSDFObj());
}

TEST_F(ElementImageTest, JpegTwoThousandImageWithoutColourSpaceHasNoDecodeArray) {
    Element& jpx = ImageOf("/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 4 "
                           "/Filter /JPXDecode /Decode [1 0]",
                           "");
    // Without /ColorSpace the /Decode entry is passed over for a JPX image; the second image
    // differs in having the entry, and its array is found.
    EXPECT_EQ(nullptr, jpx.GetDecodeArray());
    // The 4 in the dictionary is not used for this JPX image; the answer is 8.
    EXPECT_EQ(8, jpx.GetBitsPerComponent());
    Element& with_space = ImageOf("/Subtype /Image /Width 1 /Height 1 /Filter /JPXDecode "
                                  "/ColorSpace /DeviceGray /Decode [1 0]",
                                  "");
    EXPECT_NE(nullptr, with_space.GetDecodeArray());
}

TEST_F(ElementImageTest, ImageXObjectErrors) {
    Element& grey = ImageOf("/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8", "a");
    // The dictionary names no colour space and is no mask, so there is nothing to fall back on and
    // the call raises.
    EXPECT_RAISES(grey.GetImageColorSpace(), "false", "Bad cs");
    Element& no_width = ImageOf("/Subtype /Image /Height 1 /BitsPerComponent 8", "a");
    EXPECT_RAISES_MSG(no_width.GetImageWidth(),
                      "The dictionary does not contain required key: Width");
    // The size is worked out from the width, so the same missing key stops it.
    EXPECT_RAISES_MSG(no_width.GetImageDataSize(),
                      "The dictionary does not contain required key: Width");
}

// SetXObjectElement is the Do operator once the XObject is found: by /Subtype (added when
// missing) an image, a form, or no element at all.
TEST_F(ElementImageTest, XObjectBecomesAnImageAFormOrNothing) {
    struct Case {
        const char* dict;
        bool element;        // SetXObjectElement answered false
        Element::Type type;  // when it did
        const char* subtype; // /Subtype afterwards
    };
    // With no /Subtype, the first dictionary is taken as an image and the one with /BBox as a
    // form. /Subtype2 /PS turns a form into no element, while another /Subtype2 value changes
    // nothing. Names are matched by case, so /form is not a form.
    const Case cases[] = {
        {"/Width 1 /Height 1 /BitsPerComponent 8", true, Element::e_image, "Image"},
        {"/BBox [0 0 1 1]", true, Element::e_form, "Form"},
        {"/Subtype /Image /Width 1 /Height 1", true, Element::e_image, "Image"},
        {"/Subtype /PS", false, Element::e_null, "PS"},
        {"/Subtype /Form /Subtype2 /PS", false, Element::e_null, "Form"},
        {"/Subtype /Form /Subtype2 /Other", true, Element::e_form, "Form"},
        {"/Subtype /form", false, Element::e_null, "form"},
    };
    std::vector<int> objects;
    // All the objects go in before Read, which then opens one file for the whole table.
    for (const Case& c : cases) objects.push_back(m_doc.AddStream(c.dict, ""));
    Read("");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.dict);
        plx::SDF::Obj* xobject = m_doc.Obj(objects[i]);
        // A fresh builder for each case keeps the element of one case from showing in the next.
        ElementBuilderImpl el;
        el.Reset(nullptr);
        // The answer is true when no element was made, the reverse of what one might expect, hence
        // the negation.
        EXPECT_EQ(!c.element, el.SetXObjectElement(xobject));
        EXPECT_EQ(c.element, el.ElementReady());
        EXPECT_EQ(c.element ? xobject : nullptr, el.GetXObject());
        if (c.element) {
            EXPECT_EQ(c.type, el.GetType());
        }
        // The missing /Subtype is written into the XObject's own dictionary, so the object is
        // changed by being drawn.
        EXPECT_STREQ(c.subtype, xobject->FindObj(plx::SDF::Name("Subtype"))->GetName());
        if (c.element && c.type == Element::e_form) {
            EXPECT_EQ(xobject, el.GetFormXObj().GetSDFObj());
        }
    }
}

// The content object of an element is the XObject it draws, seen through a shadow too; a
// path draws none.
TEST_F(ElementImageTest, ContentObjectIsTheXObjectDrawn) {
    const int form = m_doc.AddStream("/Subtype /Form /BBox [0 0 1 1]", "");
    Read("/F Do 0 0 m 1 1 l S", "<< /XObject << /F " + std::to_string(form) + " 0 R >> >>");
    Element& drawn = NextElement();
    ASSERT_EQ(Element::e_form, drawn.GetType());
    EXPECT_EQ(m_doc.Obj(form), drawn.GetContentObj());
    plx::PDF::ShadowElement shadow;
    shadow.Attach(&drawn);
    EXPECT_EQ(m_doc.Obj(form), shadow.GetContentObj());
    // The reader uses one element object for the whole level, so the form and its shadow have to
    // be checked before this step.
    Element& path = NextElement();
    ASSERT_EQ(Element::e_path, path.GetType());
    EXPECT_EQ(nullptr, path.GetContentObj());
}

TEST_F(ElementImageTest, SetXObjectReplacesTheXObjectOfAnImageOrForm) {
    const int image = m_doc.AddStream("/Subtype /Image /Width 1 /Height 1", "");
    const int form = m_doc.AddStream("/Subtype /Form", "");
    Read("");
    ElementBuilderImpl el;
    el.Reset(nullptr);
    // This must match the text of the checked condition exactly, because EXPECT_RAISES compares
    // it.
    const char* cond = "xobject && (m_element_type == e_image || m_element_type == e_form)";
    // After Reset the element is neither an image nor a form, so even a good XObject is refused.
    EXPECT_RAISES(el.SetXObject(m_doc.Obj(image)), cond, "Bad xobj");
    ASSERT_FALSE(el.SetXObjectElement(m_doc.Obj(image)));
    EXPECT_RAISES(el.SetXObject(nullptr), cond, "Bad xobj");
    // The element takes its type from the new XObject: the image becomes a form here and an image
    // again below.
    el.SetXObject(m_doc.Obj(form));
    EXPECT_EQ(Element::e_form, el.GetType());
    EXPECT_TRUE(el.ElementReady());
    el.SetXObject(m_doc.Obj(image));
    EXPECT_EQ(Element::e_image, el.GetType());
    EXPECT_EQ(m_doc.Obj(image), el.GetXObject());
}

// The element's bitmap: an image XObject through its view, an inline image from its own
// samples, a shadow from its source; a set cancel flag gives none.
TEST_F(ElementImageTest, BitmapOfImageElements) {
    // The length is given because the first sample is a zero byte, at which a plain literal would
    // end.
    const int gray = m_doc.AddStream(
        "/Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray",
        std::string("\x00\x40\x80\xff", 4));
    const int rgb = m_doc.AddStream(
        "/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
        "\x10\x20\x30");
    Read("/G Do /C Do BI /W 2 /H 1 /BPC 1 /IM true ID \x80 EI",
         "<< /XObject << /G " + std::to_string(gray) + " 0 R /C " + std::to_string(rgb) +
             " 0 R >> >>");
    using plx::Img::Bitmap;

    Element& g = NextElement();
    std::unique_ptr<Bitmap> bitmap = g.GetBitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(Bitmap::e_8bpp_indexed, bitmap->GetPixelFormat());
    EXPECT_EQ(2u, bitmap->GetWidth());
    // The four samples fill two rows of two: 00 40, then 80 ff.
    EXPECT_EQ(0x40, bitmap->GetRow(0)[1]);
    EXPECT_EQ(0xff, bitmap->GetRow(1)[1]);
    plx::PDF::ShadowElement shadow;
    shadow.Attach(&g);
    std::unique_ptr<Bitmap> from_shadow = shadow.GetBitmap();
    ASSERT_TRUE(from_shadow);
    EXPECT_EQ(0x80, from_shadow->GetRow(1)[0]);
    std::atomic<bool> cancel{true};
    // The flag is already set when the call starts, so the result is an empty pointer and not an
    // exception.
    EXPECT_FALSE(g.GetBitmap(&cancel));

    Element& c = NextElement();
    std::unique_ptr<Bitmap> colour = c.GetBitmap();
    ASSERT_TRUE(colour);
    EXPECT_EQ(Bitmap::e_24bpp_rgb, colour->GetPixelFormat());
    const uint8_t* px = colour->GetRow(0);
    // The bitmap holds each pixel as blue, green, red, so the stream's 10 20 30 comes out
    // reversed.
    EXPECT_EQ((std::vector<uint8_t>{0x30, 0x20, 0x10}), std::vector<uint8_t>(px, px + 3));
    EXPECT_FALSE(c.GetBitmap(&cancel));

    Element& inline_mask = NextElement();
    ASSERT_EQ(Element::e_inline_image, inline_mask.GetType());
    std::unique_ptr<Bitmap> mask = inline_mask.GetBitmap();
    ASSERT_TRUE(mask);
    EXPECT_EQ(Bitmap::e_1bpp_indexed, mask->GetPixelFormat());
    // The two one-bit pixels sit in the top bits of the byte, and the sample is kept as it stands
    // in the content.
    EXPECT_EQ(0x80, mask->GetRow(0)[0]);
    cancel = false;
    // The same flag, once cleared, lets the bitmap through.
    EXPECT_TRUE(inline_mask.GetBitmap(&cancel));
}

} // namespace
