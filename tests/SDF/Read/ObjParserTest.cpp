/*
 * Writes small PDF files in memory, opens them and checks how single objects are read from the
 * file body, by the repair scan and from object streams. Loading is lazy: GetObj only hands out
 * the object, and the first question about its value, such as GetType or IsDict, parses it and
 * raises if that fails. The tests therefore ask for a value first and look at IsLoaded or the
 * recorded issues afterwards. Damaged files are mostly made by overwriting bytes of a well-formed
 * one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/DocFixture.h"
#include "Support/PdfBuilder.h"
#include "Support/Raises.h"

using namespace plx::SDF;
using namespace plx::test;

namespace {

// A file of the catalog, object 2 written as `body2` and object 3 as `body3`.
std::string WithObjects(const std::string& body2, const std::string& body3 = "(three)") {
    // Numbers follow the order of the Add calls, so the catalog is object 1, as /Root says, and
    // the two bodies become 2 and 3.
    PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    b.Add(body2);
    b.Add(body3);
    return b.Build("/Root 1 0 R");
}

std::string ObjText(Obj* obj) {
    return std::string(reinterpret_cast<const char*>(obj->GetBuffer()), obj->Size());
}

// Reads object 2 written as `body` as the object loader reads it, as the repair scan finds
// it and from an object stream, and hands each reading to `check`.
void ReadEachWay(const std::string& body, const std::function<void(Obj*)>& check) {
    // The values index reading_names below, so both lists must keep the same order.
    enum Reading { e_loaded, e_scanned, e_object_stream };
    const char* const reading_names[] = {"loaded", "scanned", "in an object stream"};
    for (const Reading reading : {e_loaded, e_scanned, e_object_stream}) {
        SCOPED_TRACE(reading_names[reading]);
        std::string pdf = reading == e_object_stream
                              ? ObjStmFile(ObjStmBody({{2, body}, {3, "(three)"}}))
                              : WithObjects(body);
        // Makes startxref point near the start of the file, where no table is, so that opening
        // falls back on the repair scan. Three characters replace three, so no object moves;
        // IsRepaired confirms below that the scan ran.
        if (reading == e_scanned) pdf.replace(pdf.rfind("startxref\n") + 10, 3, "12 ");
        auto doc = OpenDoc(pdf);
        EXPECT_EQ(reading == e_scanned, doc->IsRepaired());
        check(doc->GetObj(2));
    }
}

} // namespace

TEST(ObjParserTest, ValueLayoutsThatLoad) {
    struct Case {
        const char* name;
        std::string body;
        std::string text;
    } cases[] = {
        {"value and keyword on one line", "(x) endobj\n%", "x"},
        {"stray number before endobj", "(x) 17", "x"},
        {"header naming another object", "(x)", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string pdf = WithObjects(c.body);
        // The new header is as long as the old one, so the offset in the table still holds. The
        // object loads as number 2 without repair: the table decides the number, not the header.
        if (std::string(c.name) == "header naming another object")
            pdf.replace(pdf.find("2 0 obj"), 7, "9 0 obj");
        auto doc = OpenDoc(pdf);
        EXPECT_FALSE(doc->IsRepaired());
        EXPECT_EQ(c.text, ObjText(doc->GetObj(2)));
    }
}

TEST(ObjParserTest, BrokenObjectsRaiseAndStayUnloaded) {
    struct Case {
        std::string body;
        const char* message;
    } cases[] = {
        {"", "Operator endobj expects a single argument"},
        {"[1 2] stream\nabc\nendstream", "Stream expects a dictionary as an argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto doc = OpenDoc(WithObjects(c.body));
        // GetObj does not raise here; GetType makes the object load, and that is where the error
        // comes out. After the failure the object must still count as unloaded.
        EXPECT_RAISES_MSG(doc->GetObj(2)->GetType(), c.message);
        EXPECT_FALSE(doc->GetObj(2)->IsLoaded());
    }
    std::string pdf = WithObjects("(x)");
    // The table still leads to the right place, but the word after the two numbers is no longer
    // obj, so loading stops at the header, before any value is read.
    pdf.replace(pdf.find("2 0 obj"), 7, "2 0 xxx");
    auto doc = OpenDoc(pdf);
    EXPECT_RAISES(doc->GetObj(2)->GetType(), "false", "Object header not found");
}

TEST(ObjParserTest, DebrisInsideAnObjectStandsAsNullWhenLoadedAndWhenScanned) {
    // A damaged byte or a mangled "R" inside a page's dictionary made it end there, and
    // every key behind it (its /Contents, its /Resources) was lost; in a repaired file the
    // scan lost the whole object. The debris stands as null, so that the pairs behind it
    // hold; a keyword of the file's structure still ends an object whose bracket is missing.
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        {"damaged byte in an array", "<< /A [0 \xe3 612 792] /B (kept) >>"},
        {"mangled R in an array", "<< /A [3 0 X 3 0 R] /B (kept) >>"},
        {"R after one number", "<< /A 630 R /B (kept) >>"},
        {"word in a dictionary", "<< /A 1 junk /B (kept) >>"},
        {"word for a value", "<< /A u /B (kept) >>"},
        {"bracket in a dictionary", "<< /A 1 ] /B (kept) >>"},
        {"parenthesis in an array", "<< /A [) 0 0 612 792] /B (kept) >>"},
        {"lone angle bracket", "<< /B (kept) /A 1 >\xca"},
        {"unclosed array before endobj", "<< /B (kept) /A [1 2"},
    };
    // In the last two cases /B stands before the damage, because the dictionary never gets its
    // closing >>. In the others /B stands behind it and shows that reading went on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadEachWay(c.body, [](Obj* two) {
            // The object may be missing or free if a reading lost it; the guard turns that into a
            // failed comparison with "(none)" instead of a null dereference.
            Obj* kept = two && !two->IsFree() ? two->FindObj(e_B) : nullptr;
            EXPECT_EQ("kept", kept ? ObjText(kept) : "(none)");
        });
    }
}

// Debris between a key and its value moves nothing: the value is its key's, and the entries
// after it keep theirs; a key that has lost its value costs only itself.
TEST(ObjParserTest, DebrisBeforeAValueLeavesTheValueToItsKey) {
    struct Case {
        const char* name;
        std::string body;
        double a; // the number /A holds; NaN: none
    } cases[] = {
        {"parenthesis", "<< /A ) 32 /B (kept) >>", 32},
        {"angle bracket", "<< /A > 32 /B (kept) >>", 32},
        {"R", "<< /A R 32 /B (kept) >>", 32},
        {"word", "<< /A foo 32 /B (kept) >>", 32},
        {"a key without a value", "<< /B (kept) /A >>", std::nan("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadEachWay(c.body, [&c](Obj* two) {
            // A failed ASSERT leaves only this lambda, so the remaining ways of reading are still
            // tried.
            ASSERT_TRUE(two && !two->IsFree() && two->IsDict());
            Obj* a = two->FindObj(Name("A"));
            // NaN is unequal even to itself, so it has to be asked for with isnan. Where a number
            // is expected, a missing /A or one of another type shows up as -1.
            if (std::isnan(c.a))
                EXPECT_EQ(nullptr, a);
            else
                EXPECT_EQ(c.a, a && a->IsNumber() ? a->GetNumber() : -1);
            Obj* kept = two->FindObj(e_B);
            EXPECT_EQ("kept", kept ? ObjText(kept) : "(none)");
        });
    }
}

TEST(ObjParserTest, StreamDataStartsAfterTheEndOfLine) {
    for (const char* eol : {"\n", "\r\n", "   \r\n", "\r"}) {
        SCOPED_TRACE(eol);
        auto doc =
            OpenDoc(WithObjects(std::string("<< /Length 3 >> stream") + eol + "abc\nendstream"));
        // With /Length 3 a wrong start shows at once: if only the CR of a CR LF were skipped, the
        // text would be a line feed and "ab".
        EXPECT_EQ("abc", StreamText(*doc, 2));
    }
}

TEST(ObjParserTest, UndefinedReferencesAnswerNullNeverTheTrailer) {
    // Objects 0 to 3 are in the table, so 4 is the first number past it and 500 is far past it;
    // object 0 is no usable object either.
    auto doc = OpenDoc(WithObjects("[3 0 R 500 0 R 0 0 R 4 0 R]", "<< /A 500 0 R /B 0 0 R >>"));
    Obj* array = doc->GetObj(2);
    // References to undefined objects keep their places in the array, so the elements after them
    // do not shift.
    ASSERT_EQ(4u, array->Size());
    EXPECT_TRUE(array->GetAt(0)->IsIndirect());
    for (size_t i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        // A trailer is a dictionary, so this fails if such a reference ends up at the trailer.
        EXPECT_FALSE(array->GetAt(i)->IsDict());
        EXPECT_TRUE(array->GetAt(i)->IsNull());
    }
    // In a dictionary, an entry that refers to an undefined object is answered as if the key were
    // absent, not with a null object as in the array above.
    EXPECT_EQ(nullptr, doc->GetObj(3)->FindObj(Name("A")));
    EXPECT_EQ(nullptr, doc->GetObj(3)->FindObj(Name("B")));
    EXPECT_EQ(nullptr, doc->GetObj(500));
}

TEST(ObjParserTest, ReferenceWithAReferenceAsNumberDoesNotLoadMidParse) {
    // Reading "1 2 0 R R" would otherwise load object 2 while object 2 is being parsed.
    auto doc = OpenDoc(WithObjects("[1 2 0 R R]"));
    Obj* array = doc->GetObj(2);
    // Only the type is checked; what the second R leaves in the array is not fixed by this test.
    EXPECT_TRUE(array->IsArray());
}

TEST(ObjParserTest, ObjectStreamMembersAreParsedWhenAsked) {
    // The stream is read once; each member is parsed only when it is used.
    auto doc = OpenDoc(
        ObjStmFile(ObjStmBody({{2, "<< /A 3 0 R /B 500 0 R >>"}, {3, "(three)"}, {4, "4"}})));
    // Asking for the last member first has the stream read, yet members 2 and 3 stay unparsed
    // until something asks for their values.
    EXPECT_EQ(4, doc->GetObj(4)->GetNumber());
    EXPECT_FALSE(doc->GetObj(2)->IsLoaded());
    EXPECT_FALSE(doc->GetObj(3)->IsLoaded());
    EXPECT_EQ("three", ObjText(doc->GetObj(3)));
    EXPECT_FALSE(doc->GetObj(2)->IsLoaded());
    // Looking up /A parses member 2, and its reference leads on to object 3 of the same stream.
    EXPECT_EQ("three", ObjText(doc->GetObj(2)->FindObj(Name("A"))));
    EXPECT_EQ(nullptr, doc->GetObj(2)->FindObj(Name("B")));
}

TEST(ObjParserTest, ObjectStreamPairsOutOfOrderReadFromWhereTheReaderStands) {
    // The second pair's offset goes backwards.
    const std::string data = "2 0 3 0 4 0 (two) (three) 4";
    // /First 12 is the length of the pairs "2 0 3 0 4 0 ". All three pairs give offset 0, where
    // (two) stands. Once that is read the reader is past offset 0, so member 3 is taken from where
    // it stands, (three), and member 4 after that.
    const std::string body = "<< /Type /ObjStm /N 3 /First 12 /Length " +
                             std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    auto doc = OpenDoc(ObjStmFile(body));
    EXPECT_EQ("two", ObjText(doc->GetObj(2)));
    EXPECT_EQ("three", ObjText(doc->GetObj(3)));
    EXPECT_EQ(4, doc->GetObj(4)->GetNumber());
    // Asked in another order, the members are those of a pass from the first.
    auto again = OpenDoc(ObjStmFile(body));
    // A new document is needed because the first one has its members loaded already. Read straight
    // from its listed offset 0, member 4 would be the string (two), not a number.
    EXPECT_EQ(4, again->GetObj(4)->GetNumber());
    EXPECT_EQ("three", ObjText(again->GetObj(3)));
    EXPECT_EQ("two", ObjText(again->GetObj(2)));
}

TEST(ObjParserTest, ObjectStreamMemberListedTwiceIsTheFirstListed) {
    const std::string data = "3 0 3 6 (one) (two)";
    // Both pairs name object 3. Counted from /First 8, offset 0 is (one) and offset 6 is (two).
    const std::string body = "<< /Type /ObjStm /N 2 /First 8 /Length " +
                             std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    auto doc = OpenDoc(ObjStmFile(body));
    EXPECT_EQ("one", ObjText(doc->GetObj(3)));
}

TEST(ObjParserTest, BadObjectStreamsRaise) {
    struct Case {
        const char* name;
        std::string body;
        const char* message;
    } cases[] = {
        {"object 0 listed", ObjStmBody({{0, "1"}, {3, "2"}, {4, "3"}}), "Bad obj stream"},
        {"/N refers to a member", ObjStmBody({{2, "3"}, {3, "(x)"}, {4, "4"}}, "/Extra 1"),
         "Bad obj stream"},
        {"too few pairs", "<< /Type /ObjStm /N 3 /First 4 /Length 5 >>\nstream\n2 0 3\nendstream",
         "Compressed object is corrupt"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Member 2 holds 3, the right count, but it can be read only from the stream that needs
        // the count. The change is in the stream's dictionary, not its data, so /Length still
        // fits.
        if (std::string(c.name) == "/N refers to a member")
            c.body.replace(c.body.find("/N 3"), 4, "/N 2 0 R");
        auto doc = OpenDoc(ObjStmFile(c.body));
        EXPECT_RAISES_MSG(doc->GetObj(3)->GetType(), c.message);
        EXPECT_FALSE(doc->GetObj(3)->IsLoaded());
    }
}

TEST(ObjParserTest, ObjectStreamWhoseEntriesAreInsideItselfIsRefused) {
    // Member 2 holds a number, 3 a name and 4 a dictionary: each entry that reading the
    // stream needs refers to one of them.
    const std::string data = "2 0 3 3 4 16 12 /FlateDecode << >>";
    // With /First 12 the offsets 0, 3 and 16 lead to bytes 12, 15 and 28, each the space before
    // its value: the number 12, the name /FlateDecode and the empty dictionary.
    const std::string length = std::to_string(data.size());
    struct Case {
        const char* name;
        std::string entries;
    } cases[] = {
        {"/N", "/N 2 0 R /First 12 /Length " + length},
        {"/First", "/N 3 /First 2 0 R /Length " + length},
        {"/Filter", "/N 3 /First 12 /Filter 3 0 R /Length " + length},
        {"/DecodeParms",
         "/N 3 /First 12 /Filter /ASCIIHexDecode /DecodeParms 4 0 R /Length " + length},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body =
            "<< /Type /ObjStm " + c.entries + " >>\nstream\n" + data + "\nendstream";
        auto doc = OpenDoc(ObjStmFile(body));
        // Member 4 needs the stream, the stream needs one of its entries, and that entry needs the
        // stream again. The inner request must be refused while the outer one is still loading, or
        // the two would call each other without end.
        EXPECT_RAISES(doc->GetObj(4)->GetType(), "!loading", "Bad obj stream");
        EXPECT_FALSE(doc->GetObj(2)->IsLoaded());
    }
    // A /Length that cannot be read yet is not needed: the data ends at "endstream".
    auto doc = OpenDoc(ObjStmFile("<< /Type /ObjStm /N 3 /First 12 /Length 2 0 R >>\nstream\n" +
                                  data + "\nendstream"));
    EXPECT_TRUE(doc->GetObj(4)->IsDict());
    // The 12 is not the true length, since the data has 34 bytes. Cut to 12 bytes it would hold
    // the pairs and no member.
    EXPECT_EQ(12, doc->GetObj(2)->GetNumber());
}

TEST(ObjParserTest, MemberOfAnotherObjectStreamIsNotTaken) {
    // Object 4's entry names object stream 9, so stream 5 leaves it alone.
    std::string pdf = ObjStmFile(ObjStmBody({{2, "2"}, {3, "3"}, {4, "4"}}));
    // An entry of type 2 in a cross-reference stream gives the object stream and the index in it.
    // Object 4 is the third member of stream 5, hence index 2.
    const std::string entry = XRefStmEntry(2, 5, 2);
    pdf.replace(pdf.find(entry), entry.size(), XRefStmEntry(2, 9, 0));
    auto doc = OpenDoc(pdf);
    // Loading member 3 reads stream 5, which still lists object 4 as well; object 4 must not be
    // filled in along the way.
    EXPECT_EQ(3, doc->GetObj(3)->GetNumber());
    EXPECT_FALSE(doc->GetObj(4)->IsLoaded());
    EXPECT_RAISES_MSG(doc->GetObj(4)->GetType(), "Bad obj stream");
}

namespace {

// A clean file (nothing recorded on opening) whose object 2 is written as `text`, with
// `before` between the end of object 1 and the offset listed for object 2.
std::string WithObjectText(const std::string& before, const std::string& text) {
    std::string pdf = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    const size_t off1 = pdf.size();
    pdf += "1 0 obj\n<< /Type /Catalog >>\nendobj\n" + before;
    // Taken after `before` is written, so those bytes lie ahead of the listed offset, while blanks
    // at the start of `text` lie at the offset itself. Object 1 ends with a line feed, so with an
    // empty `before` the header starts a line.
    const size_t off2 = pdf.size();
    pdf += text + "\n";
    const size_t xref = pdf.size();
    char line[64];
    pdf += "xref\n0 3\n0000000000 65535 f\r\n";
    for (size_t off : {off1, off2}) {
        // Each line must be exactly 20 bytes: ten digits, a space, five digits, a space, the
        // letter n and a line end of two bytes.
        std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", off);
        pdf += line;
    }
    pdf += "trailer\n<< /Size 3 /Root 1 0 R /ID [<01> <02>] >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

TEST(ObjParserTest, RecordsTheIssuesOfAnObjectsLayout) {
    struct Case {
        const char* name;
        std::string before;
        std::string text;
        // Compared as a whole vector, so the codes must also stand in the order in which
        // IssueCodes gives them.
        std::vector<int32_t> codes;
    };
    // Some cases mark the borders of a rule. A blank line at the listed offset is fine, but a line
    // of spaces there is recorded, although the header itself starts a line. An endobj that is
    // merely indented gets the same code as one on the value's line, while stream may share the
    // value's line.
    const std::vector<Case> cases = {
        {"clean", "", "2 0 obj\n(x)\nendobj", {}},
        {"CR LF line ends", "\r\n", "2 0 obj\r\n(x)\r\nendobj\r", {}},
        {"blank lines before the header", "\n\n", "2 0 obj\n(x)\nendobj", {}},
        {"space before the header", " ", "2 0 obj\n(x)\nendobj", {e_issue_no_eol_before_object}},
        {"offset on a blank line", "\n\n", "\n2 0 obj\n(x)\nendobj", {}},
        {"offset on a line of spaces", "", "  \n2 0 obj\n(x)\nendobj", {e_issue_no_eol_before_object}},
        {"two spaces after the number", "", "2  0 obj\n(x)\nendobj", {e_issue_object_number_spacing}},
        {"two spaces after the generation", "", "2 0  obj\n(x)\nendobj", {e_issue_generation_spacing}},
        {"line end after the generation", "", "2 0\nobj\n(x)\nendobj", {e_issue_generation_spacing}},
        {"value on the header line", "", "2 0 obj (x)\nendobj", {e_issue_no_eol_after_obj}},
        {"value and keyword on one line", "", "2 0 obj\n(x) endobj", {e_issue_end_keyword_on_value_line}},
        {"spaces and blank lines after the value", "", "2 0 obj\n(x)  \n\r\nendobj", {}},
        {"stray number before endobj", "", "2 0 obj\n(x)\n17 endobj", {e_issue_end_keyword_on_value_line}},
        {"indented endobj", "", "2 0 obj\n(x)\n endobj", {e_issue_end_keyword_on_value_line}},
        {"no line end after endobj", "", "2 0 obj\n(x)\nendobj %", {e_issue_no_eol_after_end_keyword}},
        {"stream", "", "2 0 obj\n<< /Length 1 >>\nstream\r\nx\nendstream\nendobj", {}},
        {"spaces after stream",
         "",
         "2 0 obj\n<< /Length 1 >>\nstream  \r\nx\nendstream\nendobj",
         {e_issue_no_eol_after_stream}},
        {"stream on the value's line",
         "",
         "2 0 obj\n<< /Length 1 >> stream\nx\nendstream\nendobj",
         {}},
        {"every fault at once", " ", "2  0  obj (x) endobj ", {e_issue_object_number_spacing, e_issue_generation_spacing, e_issue_no_eol_before_object, e_issue_end_keyword_on_value_line, e_issue_no_eol_after_obj, e_issue_no_eol_after_end_keyword}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t level : {1, 0}) {
            SCOPED_TRACE(level);
            auto doc = OpenDoc(WithObjectText(c.before, c.text), level);
            ASSERT_FALSE(doc->IsRepaired());
            // Opening must record nothing, so that the codes found below come from loading object
            // 2 alone.
            ASSERT_EQ(std::vector<int32_t>{}, IssueCodes(*doc));
            Obj* two = doc->GetObj(2);
            // This question loads the object, so it has to come before the issues are compared.
            // The value must load at both levels; level 0 only keeps the issues from being
            // recorded.
            EXPECT_TRUE(two->IsString() || two->IsStream());
            EXPECT_EQ(level == 0 ? std::vector<int32_t>{} : c.codes, IssueCodes(*doc));
            for (const auto& issue : doc->GetIssueRecorder().GetIssues())
                EXPECT_EQ(std::set<uint32_t>{2}, issue.second.objects) << issue.first;
        }
    }
}

TEST(ObjParserTest, LoadingFromAnObjectStreamIsRecordedBelowLevelThree) {
    for (int32_t level : {0, 1, 2, 3}) {
        SCOPED_TRACE(level);
        auto doc = OpenDoc(ObjStmFile(ObjStmBody({{2, "2"}, {3, "(three)"}, {4, "4"}})), level);
        // Opening the file is not enough to record the issue; it comes with the loading of a
        // member in the next step.
        EXPECT_FALSE(doc->GetIssueRecorder().HasIssue(e_issue_object_in_object_stream));
        EXPECT_EQ("three", ObjText(doc->GetObj(3)));
        if (level < 3) {
            ASSERT_TRUE(doc->GetIssueRecorder().HasIssue(e_issue_object_in_object_stream));
            // The issue names the object stream, number 5, and not member 3 that was asked for. It
            // is recorded at level 0 too, unlike the layout issues above.
            EXPECT_EQ(std::set<uint32_t>{5}, doc->GetIssueRecorder().GetIssues().at(e_issue_object_in_object_stream).objects);
        } else {
            EXPECT_FALSE(doc->GetIssueRecorder().HasIssue(e_issue_object_in_object_stream));
        }
    }
}

TEST(ObjParserTest, ObjectAtTheVeryStartOfTheFileLoadsWhenIssuesAreRecorded) {
    // No header: object 1 is listed at offset 0, where no line end can precede it.
    PdfBuilder b("");
    b.Add("<< /Type /Catalog >>");
    b.Add("(two)");
    for (int32_t level : {0, 1}) {
        SCOPED_TRACE(level);
        auto doc = OpenDoc(b.BuildWithXRefStream("/Root 1 0 R"), level);
        ASSERT_FALSE(doc->IsRepaired());
        // Makes sure that the object really lies at offset 0, since otherwise the test would not
        // reach the case it is for.
        ASSERT_EQ(0u, doc->GetObj(1)->GetOffset());
        // IsDict loads the object, which must succeed with no byte before the header to look at.
        // At level 1 the missing line end is then recorded all the same.
        EXPECT_TRUE(doc->GetObj(1)->IsDict());
        EXPECT_EQ(level != 0, doc->GetIssueRecorder().HasIssue(e_issue_no_eol_before_object));
    }
}
