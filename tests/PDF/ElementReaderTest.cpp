#include "PDF/ElementReader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "PDF/Content/ContentNote.h"
#include "PDF/ContentReading.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/ElementGeometry.h"
#include "PDF/Content/ElementReaderImpl.h"
#include "PDF/Content/GState.h"
#include "SDF/DocImpl.h"
#include "SDF/SharedResourceCache.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::ContentNote;
using plx::PDF::Element;
using plx::PDF::ElementReaderImpl;
using plx::PDF::GState;

class ElementReaderTest : public plx::test::ContentTest {};

// `data` deflated up to a full flush, then a block of the reserved type: inflate meets damage
// right after `data`.
std::string DeflatedThenDamaged(const std::string& data) {
    z_stream zs{};
    deflateInit(&zs, Z_BEST_COMPRESSION);
    std::string out(compressBound(static_cast<uLong>(data.size())) + 16, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FULL_FLUSH);
    out.resize(out.size() - zs.avail_out);
    deflateEnd(&zs);
    return out + '\x07' + std::string(8, '\xff');
}

TEST_F(ElementReaderTest, PageWithoutContentsHasNoElements) {
    // A page of its own without /Contents: object 5.
    plx::test::ContentDoc doc;
    doc.Add("<< /Type /Page /Parent 2 0 R >>");
    doc.Open("");
    m_reader.Begin(plx::PDF::Page(doc.Obj(5)));
    EXPECT_EQ(nullptr, m_reader.Next());
    EXPECT_TRUE(m_reader.End());
    EXPECT_TRUE(m_reader.End());
}

TEST_F(ElementReaderTest, ContentsOfTheWrongKindOrPageRaise) {
    plx::test::ContentDoc doc;
    doc.Add("<< /Type /Page /Parent 2 0 R /Contents 5 >>");
    doc.Open("");
    EXPECT_RAISES(m_reader.Begin(plx::PDF::Page(doc.Obj(5))), "mp_contents->IsArray() == true",
                  "Bad page");
    EXPECT_RAISES(m_reader.Begin(plx::PDF::Page(nullptr)), "doc", "The page is not valid");
}

TEST_F(ElementReaderTest, ContentsArrayReadsAsOneStream) {
    // A null and a dictionary between two streams are skipped, and an array operand runs
    // from one part into the next.
    const int first = m_doc.AddStream("", "BT /F1 10 Tf [(a) -20");
    const int dict = m_doc.Add("<< /Foo 1 >>");
    const int second = m_doc.AddStream("", "(b)] TJ ET 0 0 m 1 1 l S");
    m_doc.Open("", "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>",
               "/Contents [" + std::to_string(first) + " 0 R null " + std::to_string(dict) +
                   " 0 R " + std::to_string(second) + " 0 R]");
    m_doc.Doc().GetDocImpl().SetIssueLevel(1);
    m_reader.Begin(m_doc.Page());
    const std::vector<Element::Type> expected = {Element::e_text_begin, Element::e_text,
                                                 Element::e_text, Element::e_text_end,
                                                 Element::e_path};
    EXPECT_EQ(expected, Types());
    EXPECT_TRUE(HasIssue(12));
}

TEST_F(ElementReaderTest, TextArrayAtTheEndOfAPartShowsThroughTheNextPart) {
    const int first = m_doc.AddStream("", "BT /F1 10 Tf [(a) -20 (b)]");
    const int second = m_doc.AddStream("", "TJ ET");
    m_doc.Open("", "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>",
               "/Contents [" + std::to_string(first) + " 0 R " + std::to_string(second) + " 0 R]");
    m_reader.Begin(m_doc.Page());
    const std::vector<Element::Type> expected = {Element::e_text_begin, Element::e_text,
                                                 Element::e_text, Element::e_text_end};
    EXPECT_EQ(expected, Types());
}

// The parts of /Contents are one content stream: a string or an inline image's samples that
// a boundary cuts are read whole, while the boundary still parts the tokens on either side of it; a
// part that cannot be decoded gives nothing, and the parts after it are read.
TEST_F(ElementReaderTest, ContentsPartsJoinCutStringsAndSkipUndecodableParts) {
    struct Part {
        std::string entries;
        std::string data;
    };
    struct Case {
        const char* name;
        std::vector<Part> parts;
        std::vector<std::string> shown; // the strings of the text elements
    };
    const std::string bt = "BT /F1 10 Tf ";
    const std::string image = "BI /W 4 /H 1 /BPC 8 /CS /G ";
    const Part undecodable{"/Filter /FooDecode", "xx"};
    const Case cases[] = {
        {"a literal string", {{"", bt + "(a"}, {"", "b) Tj ET"}}, {"ab"}},
        {"an escape", {{"", bt + "(a\\"}, {"", "nb) Tj ET"}}, {"a\nb"}},
        {"a hexadecimal string", {{"", bt + "<61"}, {"", "62> Tj ET"}}, {"ab"}},
        {"operators either side", {{"", bt + "(a) Tj"}, {"", "ET " + bt + "(b)Tj ET"}}, {"a", "b"}},
        {"an undecodable part between two",
         {{"", bt + "(a) Tj ET"}, undecodable, {"", bt + "(b) Tj ET"}},
         {"a", "b"}},
        {"an undecodable first part", {undecodable, {"", bt + "(b) Tj ET"}}, {"b"}},
        {"an inline image's samples",
         {{"", bt + "(a) Tj ET " + image + "ID ab"}, {"", "cd EI " + bt + "(b) Tj ET"}},
         {"a", "b"}},
        {"an inline image's encoded samples",
         {{"", bt + "(a) Tj ET " + image + "/F /AHx ID 6162"},
          {"", "6364> EI " + bt + "(b) Tj ET"}},
         {"a", "b"}},
        {"an inline image and its EI",
         {{"", bt + "(a) Tj ET " + image + "/F /AHx ID 61626364>"}, {"", "EI " + bt + "(b) Tj ET"}},
         {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc = plx::test::ContentDoc();
        std::string refs;
        for (const Part& part : c.parts)
            refs += std::to_string(m_doc.AddStream(part.entries, part.data)) + " 0 R ";
        m_doc.Open("",
                   "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>",
                   "/Contents [" + refs + "]");
        m_reader.Begin(m_doc.Page());
        std::vector<std::string> shown;
        Types([&shown](Element& el) {
            if (el.GetType() == Element::e_text)
                shown.emplace_back(reinterpret_cast<const char*>(el.GetTextData()),
                                   el.GetTextDataSize());
        });
        EXPECT_EQ(c.shown, shown);
        for (const ContentNote& note : m_reader.GetNotes())
            EXPECT_NE(ContentNote::e_content_cut, note.kind) << note.text;
    }
}

TEST_F(ElementReaderTest, UnterminatedTextArrayIsClosedAtItsOperator) {
    Read("BT /F1 10 Tf [(a) (b) TJ ET",
         "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
    const std::vector<Element::Type> expected = {Element::e_text_begin, Element::e_text,
                                                 Element::e_text, Element::e_text_end};
    EXPECT_EQ(expected, Types());
}

TEST_F(ElementReaderTest, OperatorInsideAnArrayRunsOnce) {
    // q inside an array completes an element there; it must not run a second time.
    Read("[1 q] Q Q 0 0 m S");
    const std::vector<Element::Type> expected = {Element::e_group_begin, Element::e_group_end,
                                                 Element::e_path};
    EXPECT_EQ(expected, Types());
}

TEST_F(ElementReaderTest, ContentEndingInsideAnArrayEndsThere) {
    Read("0 0 m S [1 2");
    EXPECT_EQ(Element::e_path, NextElement().GetType());
    EXPECT_EQ(nullptr, m_reader.Next());
    EXPECT_EQ(nullptr, m_reader.Next());
    // Nothing was left unread, so nothing was cut.
    EXPECT_TRUE(m_reader.GetNotes().empty());
}

TEST_F(ElementReaderTest, MalformedAndUnknownOperatorsAreRecorded) {
    struct Case {
        const char* content;
        int32_t issue; // 0: none
    };
    const Case cases[] = {
        {"Tx", 2101}, {"Tjx", 12},      {"Zz", 2101},   {"endstream", 0},  {"(a) PS", 2101},
        {"PS", 12},   {"ri", 2101},     {"w", 12},      {"SCx", 2101},     {"0 0 1 SCNx", 12},
        {"Q", 0},     {"/Nope gs", 12}, {"SCxy", 2101}, {"1 scxyz", 2101}, {"1 SCNxy", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        ReadRecording(c.content);
        EXPECT_EQ(nullptr, m_reader.Next());
        const auto& issues = m_doc.Doc().GetDocImpl().GetIssueRecorder().GetIssues();
        if (c.issue == 0)
            EXPECT_TRUE(issues.empty());
        else
            EXPECT_TRUE(HasIssue(c.issue));
    }
}

TEST_F(ElementReaderTest, OperatorsThatRaiseAreDroppedAndReadingGoesOn) {
    struct Case {
        std::string content;
        std::string named; // as the note names the operator
    };
    const Case cases[] = {
        {"(x) w 0 0 m S", "w"},                 // an operand of the wrong kind
        {"/Missing Do 0 0 m S", "/Missing Do"}, // a missing XObject
        {"/Missing sh 0 0 m S", "/Missing sh"}, // a missing shading
        {"[(a)] 0 d 0 0 m S", "d"},             // a dash array of strings
        {"0 (x) 0 rg 0 0 m S", "rg"},           // a colour component that is no number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        ReadRecording(c.content);
        Element* element = m_reader.Next();
        while (element && element->GetType() != Element::e_path) element = m_reader.Next();
        ASSERT_NE(nullptr, element);
        EXPECT_TRUE(HasIssue(12));
        // The operator is named with what failed, for a reader who asks (verbosity 2).
        ASSERT_EQ(1u, m_reader.GetNotes().size());
        const ContentNote& note = m_reader.GetNotes()[0];
        EXPECT_EQ(ContentNote::e_read_around, note.kind);
        EXPECT_EQ(0u, note.text.find("The operator " + c.named + " in the page's content failed ("))
            << note.text;
        EXPECT_TRUE(note.text.ends_with("); it is skipped")) << note.text;
    }

    // Past the bound of dropped operators the content counts as cut; up to it, reading goes
    // on.
    for (const uint32_t failing_count : {3u, 4u}) {
        SCOPED_TRACE(failing_count);
        std::string failing;
        for (uint32_t i = 0; i < failing_count; ++i) failing += "(x) w ";
        m_doc.Open(failing + "0 0 m S", "<< >>");
        ElementReaderImpl reader;
        reader.SetMaxDroppedOperators(3);
        reader.Begin(m_doc.Page());
        const bool cut = failing_count > 3;
        EXPECT_EQ(cut, reader.Next() == nullptr);
        // Operators that fail alike are noted once, then the cut.
        ASSERT_EQ(cut ? 2u : 1u, reader.GetNotes().size());
        EXPECT_EQ(ContentNote::e_read_around, reader.GetNotes()[0].kind);
        if (!cut) continue;
        EXPECT_EQ(ContentNote::e_content_cut, reader.GetNotes()[1].kind);
        EXPECT_EQ("The page's content was cut short (too many operators failed); what follows "
                  "is not read",
                  reader.GetNotes()[1].text);
    }
}

TEST_F(ElementReaderTest, OperandsThatNoOperatorTakesAreDroppedWhenTooMany) {
    // Strings, then numbers (the first ones from the reader's store), then the operands of
    // w: the operator still takes its own.
    std::string loose;
    for (int i = 0; i < 3000; ++i) loose += "(s) ";
    for (int i = 0; i < 3000; ++i) loose += "1 ";
    Read(loose + "7 w 0 0 m 10 10 l S");
    Element* element = m_reader.Next();
    while (element && element->GetType() != Element::e_path) element = m_reader.Next();
    ASSERT_NE(nullptr, element);
    EXPECT_EQ(7, element->GetGState()->GetLineWidth());
    ASSERT_EQ(1u, m_reader.GetNotes().size());
    EXPECT_EQ("More than 4096 operands stand before one operator in the page's content; all "
              "but the last 64 are dropped",
              m_reader.GetNotes()[0].text);
}

TEST_F(ElementReaderTest, AnOperandOfTooManyElementsFailsItsOperatorAlone) {
    // A dash array one element past the bound of 2^20: read in parts as only a text array
    // can be shown, it is taken by no TJ and dropped, and the reader reads on after it.
    std::string dashes = "[";
    for (size_t i = 0; i <= (size_t(1) << 20); ++i) dashes += "1 ";
    Read(dashes + "] 0 d 7 w 0 0 m 10 10 l S");
    Element* element = m_reader.Next();
    while (element && element->GetType() != Element::e_path) element = m_reader.Next();
    ASSERT_NE(nullptr, element);
    EXPECT_EQ(7, element->GetGState()->GetLineWidth());
    std::vector<double> dash;
    element->GetGState()->GetDashes(dash);
    EXPECT_TRUE(dash.empty());
    ASSERT_FALSE(m_reader.GetNotes().empty());
    EXPECT_EQ("An array of more than 1048576 elements in the page's content is taken by no TJ; "
              "its last part is dropped",
              m_reader.GetNotes()[0].text);
}

// The text elements of the rest of the current level: each string, and where its first
// character stands.
std::string TextRunsOf(ElementReaderImpl& reader) {
    std::string out;
    while (Element* element = reader.Next()) {
        if (element->GetType() != Element::e_text) continue;
        const auto it = element->GetCharIterator();
        char at[64];
        std::snprintf(at, sizeof(at), "@%g ", it == element->GetCharIteratorEnd() ? -1 : it.m_x);
        out += std::string(reinterpret_cast<const char*>(element->GetTextData()),
                           element->GetTextDataSize()) +
               at;
    }
    return out;
}

const char* const kReaderFonts =
    "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

// A text array that reaches the operand bound is shown part by part as it is read: the same
// strings at the same places as when it is read whole, wherever the parts fall, the moves
// after a part's last string carried to the next string, and what is no string or number
// passed over.
TEST_F(ElementReaderTest, TextArraysPastTheOperandBoundShowInParts) {
    const char* const arrays[] = {
        "[(ab) -100 (c) 20 30 (d) 1 2 3 4 5 6 7 (e) -5] TJ", // the last moves reach (f)
        "[1 2 3 4 5 6 7 8 9 (a) 10 (b)] TJ",                 // parts of moves only
        "[(a) 1 (b) 2 (c) 3 /N (d) [9] <</K 1>> true (e)] TJ",
        "[(a) 1 (b) 2 (c) 3 (d) TJ", // closed by its operator
    };
    for (const char* array : arrays) {
        for (const size_t bound : {4, 5, 6}) {
            SCOPED_TRACE(std::string(array) + ", bound " + std::to_string(bound));
            m_doc.Open(std::string("BT /F1 10 Tf 10 20 Td ") + array + " (f) Tj ET", kReaderFonts);
            ElementReaderImpl whole;
            whole.Begin(m_doc.Page());
            ElementReaderImpl parts;
            parts.SetMaxOperands(bound);
            parts.Begin(m_doc.Page());
            EXPECT_EQ(TextRunsOf(whole), TextRunsOf(parts));
            EXPECT_TRUE(parts.GetNotes().empty());
        }
    }
}

// Only TJ takes an array that long: followed by anything else, its last part is dropped,
// noted (the parts before were shown as they came).
TEST_F(ElementReaderTest, ALongArrayThatNoTextOperatorTakesIsDroppedNoted) {
    m_doc.Open("BT /F1 10 Tf [(a) 1 (b) 2 (c) 3 (d)] 0 d (z) Tj ET", kReaderFonts);
    ElementReaderImpl reader;
    reader.SetMaxOperands(5);
    reader.Begin(m_doc.Page());
    const std::string runs = TextRunsOf(reader);
    EXPECT_EQ(0u, runs.find("a@")) << runs;
    EXPECT_EQ(std::string::npos, runs.find("d@")) << runs;
    EXPECT_NE(std::string::npos, runs.find("z@")) << runs;
    ASSERT_EQ(1u, reader.GetNotes().size());
    EXPECT_EQ("An array of more than 5 elements in the page's content is taken by no TJ; its last "
              "part is dropped",
              reader.GetNotes()[0].text);
}

// A glyph entered between two strings of a long array reads its own long array, and the
// page's goes on where it was.
TEST_F(ElementReaderTest, ALongArrayOfAGlyphLeavesThePagesOneWhereItWas) {
    const int glyph = m_doc.AddStream("", "BT /F1 10 Tf [(x) 1 (y) 2 (z) 3 (w)] TJ ET");
    m_doc.Open("BT /T3 10 Tf [(a) 1 (a) 2 (a) 3 (a) 4 (a)] TJ ET",
               "<< /Font << /T3 << /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0]"
               " /FontBBox [0 0 1000 1000] /CharProcs << /a " +
                   std::to_string(glyph) +
                   " 0 R >> /Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97"
                   " /Widths [500] /Resources " +
                   kReaderFonts + " >> >> >>");
    ElementReaderImpl whole;
    whole.Begin(m_doc.Page());
    const std::string page = TextRunsOf(whole);
    ElementReaderImpl reader;
    reader.SetMaxOperands(5);
    reader.Begin(m_doc.Page());
    ASSERT_EQ(Element::e_text_begin, reader.Next()->GetType());
    Element* first = reader.Next();
    ASSERT_EQ(Element::e_text, first->GetType());
    reader.Type3FontBegin(first->GetCharIterator(), nullptr);
    const std::string glyph_runs = TextRunsOf(reader);
    EXPECT_EQ(0u, glyph_runs.find("x@0 y@")) << glyph_runs;
    EXPECT_NE(std::string::npos, glyph_runs.find(" w@")) << glyph_runs;
    reader.End();
    EXPECT_EQ(page.substr(page.find(' ') + 1), TextRunsOf(reader));
}

TEST_F(ElementReaderTest, TokensThatCannotBeReadAreSkippedWithTheirOperands) {
    struct Case {
        std::string bad;
        std::string reason;
    };
    const Case cases[] = {
        {"<4G>", "Bad String"},                 // a bad hex digit
        {"5 )", "')' is not matched"},          // a stray parenthesis after an operand
        {"/Span << /A ] >> BDC", "the number"}, // a bracket inside a property list
    };
    const std::vector<Element::Type> paths = {Element::e_path, Element::e_path};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bad);
        ReadRecording("0 0 m 1 1 l S " + c.bad + " 2 2 m 3 3 l S");
        EXPECT_EQ(paths, Types());
        EXPECT_TRUE(HasIssue(12));
        ASSERT_EQ(1u, m_reader.GetNotes().size());
        const ContentNote& note = m_reader.GetNotes()[0];
        EXPECT_EQ(ContentNote::e_read_around, note.kind);
        EXPECT_EQ(0u, note.text.find("A token in the page's content cannot be read (" + c.reason))
            << note.text;
    }
    // Past the bound of such tokens the content is no content: it is cut there.
    std::string junk;
    for (uint32_t i = 0; i <= ElementReaderImpl::kMaxUnreadTokens; ++i) junk += "<4G> ";
    ReadRecording("0 0 m 1 1 l S " + junk + "2 2 m 3 3 l S");
    EXPECT_EQ(std::vector<Element::Type>{Element::e_path}, Types());
    EXPECT_EQ(ContentNote::e_content_cut, m_reader.GetNotes().back().kind);
}

TEST_F(ElementReaderTest, ContentThatBreaksKeepsWhatCameBeforeAndNotesTheCut) {
    const std::string shown = "0 0 m 5 5 l S ";
    struct Case {
        const char* name;
        std::string content;
        std::string filter;
        std::string reason;
    } cases[] = {
        // Flate data damaged after the path: inflate stops at the damage.
        {"damaged compressed data", "", "/Filter /FlateDecode", "its compressed data is damaged"},
        // Samples without EI that run to the end of the content.
        {"inline image without EI", shown + "BI /W 2 /H 1 /CS /G /BPC 8 /F /AHx ID 00ff", "",
         "an inline image has no EI"},
    };
    cases[0].content = DeflatedThenDamaged(shown);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int content = m_doc.AddStream(c.filter, c.content);
        m_doc.Open("", "<< >>", "/Contents " + std::to_string(content) + " 0 R");
        m_reader.Begin(m_doc.Page());
        Element* first = m_reader.Next();
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(Element::e_path, first->GetType());
        while (m_reader.Next()) {
        }
        ASSERT_EQ(1u, m_reader.GetNotes().size());
        EXPECT_EQ(ContentNote::e_content_cut, m_reader.GetNotes()[0].kind);
        EXPECT_EQ("The page's content was cut short (" + c.reason + "); what follows is not read",
                  m_reader.GetNotes()[0].text);
    }
}

TEST_F(ElementReaderTest, ElementsPastTheirBoundsAreCutAndNoted) {
    using plx::PDF::ElementBuilderImpl;
    // A string of one code more than a text element measures: the codes past the bound are
    // not shown, and the page is told cut short.
    Read("BT /F1 1 Tf (" + std::string(plx::PDF::kMaxRunCodes, 'a') + "b) Tj ET 0 0 m S",
         "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
    Element* text = m_reader.Next();
    while (text && text->GetType() != Element::e_text) text = m_reader.Next();
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(plx::PDF::kMaxRunCodes, text->GetCharIterator().m_count);
    while (m_reader.Next()) {
    }
    ASSERT_EQ(1u, m_reader.GetNotes().size());
    EXPECT_EQ(ContentNote::e_page_cut_short, m_reader.GetNotes()[0].kind);
    EXPECT_EQ("a string of more than 1048576 codes", m_reader.GetNotes()[0].text);

    // A path of one segment more than a path holds keeps its first segments; the text after
    // it is read.
    std::string path = "0 0 m";
    path.reserve(ElementBuilderImpl::kMaxPathSegments * 6);
    for (size_t i = 1; i <= ElementBuilderImpl::kMaxPathSegments; ++i) path += " 1 1 l";
    Read(path + " S 0 0 m 1 1 l S");
    Element* long_path = m_reader.Next();
    ASSERT_NE(nullptr, long_path);
    EXPECT_EQ(static_cast<int32_t>(ElementBuilderImpl::kMaxPathSegments),
              long_path->GetPathTypesCount());
    Element* next = m_reader.Next();
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(2, next->GetPathTypesCount());
    ASSERT_EQ(1u, m_reader.GetNotes().size());
    EXPECT_EQ(ContentNote::e_read_around, m_reader.GetNotes()[0].kind);
    EXPECT_EQ("A path of more than 2097152 segments is kept only so far; the rest of it is "
              "dropped",
              m_reader.GetNotes()[0].text);
}

TEST_F(ElementReaderTest, OneElementObjectServesTheLevel) {
    Read("0 0 m S q Q");
    Element* first = m_reader.Next();
    Element* second = m_reader.Next();
    EXPECT_EQ(first, second);
    EXPECT_EQ(second, m_reader.Current());
}

TEST_F(ElementReaderTest, ChangeListFollowsTheStateThroughSaveAndRestore) {
    Read("3 w 2 w 1 i q 5 w Q 0 0 m n");
    Element& q = NextElement();
    ASSERT_EQ(Element::e_group_begin, q.GetType());
    std::vector<int32_t> ids;
    for (auto it = m_reader.ChangesBegin(); it != m_reader.ChangesEnd(); ++it) ids.push_back(*it);
    EXPECT_EQ((std::vector<int32_t>{GState::e_flatness, GState::e_line_width}), ids);
    // Stepped past its end, the iterator stays there.
    auto end = m_reader.ChangesEnd();
    EXPECT_TRUE(++end == m_reader.ChangesEnd());
    m_reader.ClearChangeList();
    EXPECT_FALSE(m_reader.IsChanged(GState::e_line_width));
    NextElement(); // Q: the saved state's list comes back
    EXPECT_TRUE(m_reader.IsChanged(GState::e_line_width));
    EXPECT_FALSE(m_reader.IsChanged(GState::e_font_size));
    m_reader.End();
    EXPECT_RAISES(m_reader.IsChanged(0), "mp_element", "Bad stream");
}

TEST_F(ElementReaderTest, StreamBeginSearchesTheStreamsOwnResourcesFirst) {
    const int form = m_doc.AddStream(
        "/Subtype /Form /Resources << /XObject << /X 7 0 R >> >> /Matrix [2 0 0 2 0 0]", "/X Do");
    m_doc.Add("<< /XObject << /X 8 0 R >> >>");
    m_doc.AddStream("/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8", "a");
    m_doc.AddStream("/Subtype /Form", "");
    m_doc.Open("");
    m_reader.Begin(m_doc.Obj(form), m_doc.Obj(form + 1));
    EXPECT_EQ(Element::e_image, NextElement().GetType());
    EXPECT_TRUE(m_reader.End());
}

TEST_F(ElementReaderTest, EmptyFormIsRecognised) {
    const int empty = m_doc.AddStream("/Subtype /Form", "");
    const int full = m_doc.AddStream("/Subtype /Form", "0 0 m S");
    m_doc.Open("/E Do /F Do 0 0 m S", "<< /XObject << /E " + std::to_string(empty) + " 0 R /F " +
                                          std::to_string(full) + " 0 R >> >>");
    m_reader.Begin(m_doc.Page());
    NextElement();
    EXPECT_TRUE(m_reader.IsFormEmpty());
    NextElement();
    EXPECT_FALSE(m_reader.IsFormEmpty());
    NextElement();
    EXPECT_FALSE(m_reader.IsFormEmpty());
}

TEST_F(ElementReaderTest, ShadowModeHandsOutAnOverlay) {
    Read("0 0 m 1 1 l n 0 0 m 1 1 l S");
    m_reader.SetShadowMode(true);
    Element& shadow = NextElement();
    EXPECT_FALSE(shadow.IsStroked());
    shadow.SetPathStroke(true);
    EXPECT_TRUE(shadow.IsStroked());
    Element& next = NextElement();
    EXPECT_EQ(&shadow, &next);
    EXPECT_TRUE(next.IsStroked()); // the new source's own value
    plx::PDF::ElementReader idle;
    EXPECT_TRUE(idle.End());
    EXPECT_EQ(nullptr, idle.Next());
}

// The readers keep no decoded images: the cache hooks do nothing and find nothing, and the
// two lookups raise.
TEST_F(ElementReaderTest, ReadersKeepNoImages) {
    const int image = m_doc.AddStream("/Subtype /Image /Width 1 /Height 1", "a");
    Read("/I Do", "<< /XObject << /I " + std::to_string(image) + " 0 R >> >>");
    Element& el = NextElement();
    plx::PDF::ElementReaderImpl impl;
    for (plx::PDF::IPDFElementReader* reader :
         std::initializer_list<plx::PDF::IPDFElementReader*>{&m_reader, &impl}) {
        reader->BeginImageCache();
        reader->SetImageCacheLimit(1 << 20);
        reader->CacheImage(el);
        EXPECT_FALSE(reader->IsImageCached(el));
        EXPECT_EQ(nullptr, reader->FindCachedImage(el.GetXObject()));
        EXPECT_RAISES(reader->GetCachedImage(el), "false", "Not Implemented");
        EXPECT_RAISES(reader->GetCachedChildMask(el), "false", "Not Implemented");
        reader->ClearImageCache();
        reader->EndImageCache();
    }
}

// A page that changes between more fonts than a few keeps every one it selected built
// while it is read: the document's cache holds them all, none is built a second time.
TEST_F(ElementReaderTest, PageKeepsEveryFontItSelectsWhileItIsRead) {
    constexpr int kFonts = 40;
    std::string fonts, content = "BT ";
    for (int i = 0; i < kFonts; ++i) {
        const int font = m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        fonts += "/F" + std::to_string(i) + " " + std::to_string(font) + " 0 R ";
    }
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < kFonts; ++i) content += "/F" + std::to_string(i) + " 9 Tf (a) Tj ";
    Read(content + "ET", "<< /Font << " + fonts + ">> >>");
    std::vector<const void*> impls;
    Types([&impls](Element& el) {
        if (el.GetType() == Element::e_text) impls.push_back(el.GetGState()->GetFont().GetImpl());
    });
    ASSERT_EQ(size_t(2 * kFonts), impls.size());
    for (int i = 0; i < kFonts; ++i) EXPECT_EQ(impls[i], impls[kFonts + i]) << i;
    EXPECT_LE(size_t(kFonts), m_doc.Obj(5)->GetDocBase()->GetSharedResourceCache()->Size());
}

} // namespace
