#include "Support/PdfBuilder.h"

#include <gtest/gtest.h>

using plx::test::PdfBuilder;

// The fixture builder is shared by every reading test; its offsets must be exact.
TEST(PdfBuilderTest, XRefOffsetsPointAtObjectHeaders) {
    PdfBuilder b;
    const int catalog = b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [] /Count 0 >>");
    const int content = b.AddStream("", "BT ET");
    const std::string pdf = b.Build("/Root 1 0 R");
    EXPECT_EQ(1, catalog);
    EXPECT_EQ(3, content);
    for (int num = 1; num <= 3; ++num) {
        SCOPED_TRACE(num);
        EXPECT_EQ(std::to_string(num) + " 0 obj", pdf.substr(b.OffsetOf(num), 7));
    }
    const size_t startxref = pdf.rfind("startxref\n");
    const long xref = std::stol(pdf.substr(startxref + 10));
    EXPECT_EQ("xref\n0 4\n", pdf.substr(xref, 9));
    EXPECT_NE(std::string::npos, pdf.find("/Length 5 >>\nstream\nBT ET\nendstream"));
    // Each table line is exactly 20 bytes.
    EXPECT_EQ("0000000000 65535 f\r\n", pdf.substr(xref + 9, 20));
}
