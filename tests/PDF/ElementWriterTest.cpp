/*
 * Writes elements through the fixture's builder and writer and compares the finished content
 * stream with the exact bytes expected. Write runs a lambda between the writer's Begin and End and
 * hands back the decoded text, while Put passes one element on. The writer lives as long as the
 * test, so font names count up from one Write to the next, and the builder carries its graphics
 * state along too. Tests that need the target stream, or an exception halfway, call Begin and End
 * themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Filters/ExtBufInputFilter.h"
#include "Filters/FilterReader.h"
#include "PDF/WriterTesting.h"
#include "SDF/Objects/Indirect.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::Element;
using plx::PDF::ElementBuilderImpl;

// Adds three fonts that differ in their /_Subst entry: none, an empty array, and an array that
// already holds numbers.
class ElementWriterTest : public plx::test::WriterTest {
protected:
    // The fonts go in before OpenDoc, so that they are part of the document it opens.
    void SetUp() override {
        m_font = m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        // The empty array is what asks for a record; whatever a test finds in it later was put
        // there during writing.
        m_recorded = m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier /_Subst [] >>");
        // The code of "A", twice.
        m_doubled = m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier "
                              "/_Subst [5385486336 5385486336] >>");
        OpenDoc();
    }
    // Text runs given as (bytes, adjustment) inside one text object.
    std::string Runs(const std::vector<std::pair<const char*, double>>& runs) {
        // Wraps the runs in one text begin and end, so that nothing but their own adjustments can
        // split the shown string.
        return Write([&] {
            Put(m_builder.CreateTextBegin(FontAt(m_font), 12));
            for (const auto& [text, adjustment] : runs) Put(Run(text, adjustment));
            Put(m_builder.CreateTextEnd());
        });
    }
    // Object numbers, not pointers: FontAt and m_doc.Obj look the fonts up by them.
    int m_font = 0, m_recorded = 0, m_doubled = 0;
};

// An adjustment stands before its own run, and a run with adjustment 0 joins the string before it.
// For A, B at -120 and C at 0 that gives (A), then -120, then (BC). With no adjustment at all the
// plain Tj is enough, and a parenthesis inside a string is escaped.
TEST_F(ElementWriterTest, RunsOfOneStateBecomeOneShowOperator) {
    struct Case {
        std::vector<std::pair<const char*, double>> runs;
        const char* shown;
    };
    const Case cases[] = {
        {{{"Hel", 0}, {"lo", 0}}, "(Hello) Tj"},
        {{{"A", 0}, {"B", -120}, {"C", 0}}, "[(A)-120(BC)] TJ"},
        {{{"A", 50}}, "[50(A)] TJ"},
        {{{"a(b", 0}}, "(a\\(b) Tj"},
    };
    // Names count on over the writer's life: each content names the font anew.
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The third case, for example, must give "/F2 12 Tf", "BT", "[50(A)] TJ", "ET": the font
        // is set before the text object opens.
        EXPECT_EQ("/F" + std::to_string(index++) + " 12 Tf\nBT\n" + c.shown + "\nET\n",
                  Runs(c.runs));
    }
}

// T* moves down by the current leading, so it can replace "0 -12 Td" when the leading is exactly
// 12. With 11 it would land one unit too high, and the move has to be written out.
TEST_F(ElementWriterTest, NewLineUsesTStarWhenTheLeadingMatches) {
    for (double leading : {12.0, 11.0}) {
        SCOPED_TRACE(leading);
        // A builder of its own for each pass keeps the leading of the first pass out of the
        // second; the shared writer still goes on to /F1.
        plx::PDF::ElementBuilder builder;
        const std::string out = Write([&] {
            Put(builder.CreateTextBegin(FontAt(m_font), 12));
            ElementBuilderImpl& el = builder.GetElement();
            el.ResetElement();
            // The leading and the move sit on the same element, so a single Put has to write TL
            // ahead of the T* that depends on it.
            el.State().SetLeading(leading);
            el.MoveTextPosition(0, -12);
            Put(&el);
            Put(builder.CreateTextEnd());
        });
        EXPECT_EQ(leading == 12 ? "/F0 12 Tf\nBT\n12 TL\nT*\nET\n"
                                : "/F1 12 Tf\nBT\n11 TL\n0 -12 Td\nET\n",
                  out);
    }
}

// Fill and stroke together under the even-odd rule become B*. The second path is neither filled
// nor stroked but clips, so W* is followed by n, which ends the path without painting it.
TEST_F(ElementWriterTest, PathsWriteEverySegmentAndTheirPainting) {
    const std::string out = Write([&] {
        Element* rect = m_builder.CreateRect(10, 20, 30, 40);
        rect->SetPathFill(true);
        rect->SetPathStroke(true);
        rect->SetWindingFill(false);
        Put(rect);
        m_builder.PathBegin();
        ElementBuilderImpl& el = m_builder.GetElement();
        el.MoveTo(1, 2);
        el.LineTo(3, 4);
        el.CurveTo(5, 6, 7, 8, 9, 10);
        el.ClosePath();
        // The painting flags stay from the previous path until changed.
        el.SetPathFill(false);
        el.SetPathStroke(false);
        el.SetPathClip(true);
        el.SetClipWindingFill(false);
        m_builder.PathEnd();
        Put(&el);
    });
    EXPECT_EQ("10 20 30 40  re\nB*\n1 2 m\n3 4 l\n5 6 7 8 9 10 c\nh\nW*\nn\n", out);
}

// Two segment types share six numbers, which run out before the second segment is complete. The
// writer must raise instead of reading past the end of the points.
TEST_F(ElementWriterTest, PathDataEndingInsideASegmentRaises) {
    m_writer.Begin(Sdf());
    m_builder.PathBegin();
    ElementBuilderImpl& el = m_builder.GetElement();
    el.MoveTo(0, 0);
    const uint8_t types[] = {1, 3};
    const double points[] = {0, 0, 1, 2, 3, 4};
    el.SetPathTypes(types, 2);
    // The count is of single numbers, not of x and y pairs.
    el.SetPathPoints(points, 6);
    m_builder.PathEnd();
    EXPECT_RAISES_MSG(m_writer.WriteElement(el), "Corrupted path data.");
    // The exception leaves the stream begun, so it is still ended here.
    m_writer.End();
}

// One element serves all three steps, so it has to be written before the next reset clears it. A
// missing tag is written as the name /null, and without a property dictionary the operator is BMC
// rather than BDC.
TEST_F(ElementWriterTest, MarkedContentAndNullElements) {
    const std::string out = Write([&] {
        ElementBuilderImpl& el = m_builder.GetElement();
        el.ResetElement();
        el.SetMarkedContentBegin(nullptr, nullptr, nullptr);
        Put(&el);
        el.ResetElement();
        el.SetMarkedContentEnd();
        Put(&el);
        // An element that is nothing writes its state changes alone.
        el.ResetElement();
        el.State().SetLineWidth(3);
        Put(&el);
    });
    EXPECT_EQ("/null BMC\nEMC\n3 w\n", out);
}

// The stream has to refer to the very resource dictionary the writer filled, not to a copy, or
// names such as /F0 could not be resolved from it.
TEST_F(ElementWriterTest, StoredStreamIsCompressedWithTheWritersResources) {
    Write([&] { Put(m_builder.CreateRect(0, 0, 1, 1)); });
    ASSERT_NE(nullptr, m_stream);
    EXPECT_TRUE(m_stream->IsIndirect());
    const plx::SDF::Obj* filter = m_stream->FindObj(plx::SDF::e_Filter);
    ASSERT_NE(nullptr, filter);
    EXPECT_STREQ("FlateDecode", filter->GetName());
    plx::SDF::Obj* resources = m_stream->FindObj(plx::SDF::e_Resources);
    ASSERT_NE(nullptr, resources);
    EXPECT_TRUE(resources->IsIndirect());
    EXPECT_EQ(m_writer.GetImpl().GetResources(), resources);
}

// Begin with a stream writes into that same object, and End returns it. The decoded data must be
// the new rectangle alone, with nothing left of the earlier content.
TEST_F(ElementWriterTest, WritingIntoAnExistingStreamReplacesItsData) {
    plx::SDF::Obj* target = m_doc.Obj(4);
    m_writer.Begin(target);
    Put(m_builder.CreateRect(1, 2, 3, 4));
    EXPECT_EQ(target, m_writer.End());
    EXPECT_EQ("1 2 3 4  re\nn\n", Decoded(target));
    EXPECT_TRUE(target->FindObj(plx::SDF::e_Resources)->IsDict());
}

// Pending text never leaves its stream: what End finds waiting is dropped, the next content
// starts with none, and runs given outside a text object get one of the writer's own.
TEST_F(ElementWriterTest, TextNeverCrossesStreamsOrLeavesATextObject) {
    const std::string first = Write([&] {
        Put(m_builder.CreateTextBegin(FontAt(m_font), 12));
        Put(Run("lost"));
    });
    // The run is still waiting for a following element when End comes, so BT is there but neither
    // the string nor an ET.
    EXPECT_EQ("/F0 12 Tf\nBT\n", first);
    const std::string second = Write([&] { Put(m_builder.CreateRect(0, 0, 1, 1)); });
    // The builder still carries the font of the first content. The new stream starts without any
    // state, so the font is set again, as /F1, although only a rectangle follows.
    EXPECT_EQ("/F1 12 Tf\n0 0 1 1  re\nn\n", second);

    const std::string own = Write([&] {
        Put(m_builder.CreateTextRun(reinterpret_cast<const uint8_t*>("A"), 1, FontAt(m_font), 10));
        Put(m_builder.CreateRect(0, 0, 1, 1));
        Put(m_builder.CreateTextEnd());
    });
    // The rectangle makes the writer close the text object it opened for the run. The text end
    // that comes afterwards finds none open and adds nothing.
    EXPECT_EQ("BT\n/F2 10 Tf\n(A) Tj\nET\n0 0 1 1  re\nn\n", own);
}

TEST_F(ElementWriterTest, InlineImageWithoutOptionalEntriesReadsBack) {
    // Two pixels of three 8-bit components make six bytes. None of them is zero, since the
    // expected string is built from a literal and would stop there.
    const uint8_t samples[] = {1, 2, 3, 4, 5, 6};
    const std::string out = Write([&] {
        ElementBuilderImpl& el = m_builder.GetElement();
        el.ResetElement();
        plx::Filters::ExtBufInputFilter input(samples, sizeof(samples));
        plx::Filters::FilterReader source(&input);
        // The null arguments leave their keys out of the dictionary, so just width, height and
        // bits per component appear.
        el.SetInlineImage(2, 1, 8, 3, source, nullptr, nullptr, nullptr, nullptr, false, false, -1);
        Put(&el);
    });
    EXPECT_EQ(std::string("BI\n/W 2/H 1/BPC 8\nID\n\x01\x02\x03\x04\x05\x06\nEI\n"), out);

    m_reader.Begin(m_stream, m_writer.GetImpl().GetResources());
    Element& image = NextElement();
    ASSERT_EQ(Element::e_inline_image, image.GetType());
    EXPECT_EQ(2, image.GetImageWidth());
    EXPECT_EQ(1, image.GetImageHeight());
    EXPECT_EQ(sizeof(samples), image.GetImageDataSize());
}

// Fonts that keep a record of their used codes get every code of every run, in ascending
// order without duplicates: the code shifted to the high bytes, plus its length above them.
TEST_F(ElementWriterTest, UsedCodesAreRecordedInAscendingOrder) {
    Write([&] {
        Put(m_builder.CreateTextBegin(FontAt(m_recorded), 10));
        Put(Run("BA"));
        Put(Run("A", -10));
        Put(m_builder.CreateTextEnd());
    });
    const plx::SDF::Obj* record = m_doc.Obj(m_recorded)->FindObj(plx::SDF::Name("_Subst"));
    ASSERT_EQ(2u, record->Size());
    EXPECT_EQ(0x41 * 16777216.0 + 4294967296.0, record->GetAt(0)->GetNumber());
    EXPECT_EQ(0x42 * 16777216.0 + 4294967296.0, record->GetAt(1)->GetNumber());
    // A font without the record gets none.
    EXPECT_EQ(nullptr, m_doc.Obj(m_font)->FindObj(plx::SDF::Name("_Subst")));
}

// A record that holds as many numbers as the codes now known is not therefore complete: a
// code it lacks is still added.
TEST_F(ElementWriterTest, UsedCodeMissingFromARecordWithRepeatsIsAdded) {
    Write([&] {
        Put(m_builder.CreateTextBegin(FontAt(m_doubled), 10));
        Put(Run("B"));
        Put(m_builder.CreateTextEnd());
    });
    const plx::SDF::Obj* record = m_doc.Obj(m_doubled)->FindObj(plx::SDF::Name("_Subst"));
    ASSERT_EQ(2u, record->Size());
    EXPECT_EQ(0x41 * 16777216.0 + 4294967296.0, record->GetAt(0)->GetNumber());
    EXPECT_EQ(0x42 * 16777216.0 + 4294967296.0, record->GetAt(1)->GetNumber());
}

} // namespace
