/*
 * Checks that a ShadowElement lays its own values over a source element, which keeps what it had.
 * One shadow is attached in turn to a path, an image and a text run of the same content, and the
 * stroke set over the path is gone once the image is attached.
 */
#include "PDF/Content/ShadowElement.h"

#include <gtest/gtest.h>

#include <vector>

#include "PDF/ContentReading.h"

namespace {

using plx::Common::Matrix2D;
using plx::PDF::Element;
using plx::PDF::ShadowElement;

class ShadowElementTest : public plx::test::ContentTest {};

TEST_F(ShadowElementTest, OverlayKeepsItsOwnValuesAndLeavesTheSourceAlone) {
    const int image =
        m_doc.AddStream("/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8", "a");
    Read("0 0 m 1 1 l n /Im Do BT /F1 10 Tf (ab) Tj ET",
         "<< /XObject << /Im " + std::to_string(image) +
             " 0 R >> /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
    ShadowElement shadow;
    Element& path = NextElement();
    shadow.Attach(&path);
    shadow.SetPathStroke(true);
    EXPECT_TRUE(shadow.IsStroked());
    EXPECT_FALSE(path.IsStroked());

    Element& img = NextElement();
    shadow.Attach(&img);
    EXPECT_FALSE(shadow.IsStroked());
    shadow.SetXObject(nullptr);
    EXPECT_EQ(img.GetXObject(), shadow.GetXObject());

    // Steps over the text-begin element that BT gives.
    NextElement();
    Element& run = NextElement();
    shadow.Attach(&run);
    const double length = run.GetTextLength();
    const uint8_t one[] = {'a'};
    shadow.SetTextData(one, 1);
    EXPECT_EQ(1u, shadow.GetTextDataSize());
    EXPECT_EQ(length, shadow.GetTextLength());
    shadow.UpdateTextMetrics();
    // Until this update the length is still the source's. Helvetica's a is 556 thousandths wide,
    // so at size 10 one byte measures 0.556 * 10 = 5.56.
    EXPECT_NEAR(5.56, shadow.GetTextLength(), 1e-9);
    EXPECT_EQ(length, run.GetTextLength());
    EXPECT_EQ(2u, run.GetTextDataSize());
}

} // namespace
