/*
 * Opens small damaged PDF texts built in memory and checks which objects and which trailer the
 * library recovers by scanning them. Most tests append numbered objects and a trailer to kHeader
 * by hand and write no cross-reference table; others take the text from PdfBuilder and damage a
 * few bytes. The text goes to OpenDoc, and the checks then read the document by object number or
 * from its root. A marker object behind the damage, such as "(after)", shows that the scan went
 * past it.
 */
#include <gtest/gtest.h>

#include <string>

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

// Takes the length from the object, not from a terminating zero, so a string value holding zero
// bytes is compared whole.
std::string ObjText(Obj* obj) {
    return std::string(reinterpret_cast<const char*>(obj->GetBuffer()), obj->Size());
}

const char kHeader[] = "%PDF-1.4\n";

} // namespace

// The objects here are intact and only the pointer to the table is wrong, so the offsets
// PdfBuilder noted while writing are the ones the rebuilt table must hold.
TEST(XRefRebuilderTest, WrongStartXRefIsRepairedWithEveryObjectAtItsHeader) {
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [] /Count 0 >>");
    b.Add("(three)");
    std::string pdf = b.Build("/Root 1 0 R");
    // The search text is ten characters long, so adding 10 lands on the first digit of the offset.
    // Three characters replace three, and nothing before them moves, so the offsets in b stay
    // valid.
    pdf.replace(pdf.rfind("startxref\n") + 10, 3, "12 ");
    auto doc = OpenDoc(pdf, 1);
    EXPECT_TRUE(doc->IsRepaired());
    EXPECT_TRUE(doc->GetIssueRecorder().HasIssue(e_issue_malformed_structure));
    // Starts at 1 because PdfBuilder's objects are numbered from 1; object 0 is never a real
    // object in a PDF.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(b.OffsetOf(i), static_cast<int64_t>(doc->GetObj(i)->GetOffset())) << i;
    EXPECT_TRUE(doc->GetRoot()->FindObj(e_Pages)->IsDict());
    EXPECT_EQ("three", ObjText(doc->GetObj(3)));
}

// A repaired document has a trailer dictionary even when the file offers none. Asking for the root
// then raises, while objects can still be fetched by number.
TEST(XRefRebuilderTest, FileWithoutTrailerGetsAnEmptyOne) {
    PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    auto doc = OpenDoc(b.BuildWithoutXRef());
    EXPECT_TRUE(doc->IsRepaired());
    ASSERT_NE(nullptr, doc->GetTrailer());
    EXPECT_TRUE(doc->GetTrailer()->IsDict());
    EXPECT_EQ(0u, doc->GetTrailer()->Size());
    EXPECT_RAISES(doc->GetRoot(), "root", "Doc root not found");
    EXPECT_TRUE(doc->GetObj(1)->IsDict());

    // A header with nothing behind it still opens: the table holds the single entry for object 0.
    // Without a header and without any object, opening raises instead.
    auto empty = OpenDoc("%PDF-1.7\n");
    EXPECT_EQ(1u, empty->GetXRef().Size());
    EXPECT_TRUE(empty->GetTrailer()->IsDict());
    EXPECT_RAISES(OpenDoc("no header here"), "false", "Header not found");
}

// With the header unrecognisable, a catalog among the scanned objects is what makes the text a
// document. The second case has no trailer at all, so the catalog object alone must be enough.
TEST(XRefRebuilderTest, FileWithADamagedHeaderIsScannedForItsDocument) {
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [] /Count 0 >>");
    struct Case {
        const char* name;
        std::string trailer;
    };
    const Case cases[] = {
        {"trailer naming the catalog", "trailer\n<< /Root 1 0 R >>\n"},
        {"catalog without trailer", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string pdf = b.BuildWithoutXRef() + c.trailer;
        // Only the hyphen becomes a space. The five characters keep their count, so the damage is
        // limited to the header and no object moves.
        pdf.replace(pdf.find("%PDF-"), 5, "%PDF ");
        auto doc = OpenDoc(pdf);
        EXPECT_TRUE(doc->IsRepaired());
        EXPECT_TRUE(doc->GetObj(1)->IsDict());
    }
    // Objects without a catalog make no document: the missing header is reported.
    std::string other = std::string("%PDF 1.4\n") + "1 0 obj\n<< /Type /Pages >>\nendobj\n";
    EXPECT_RAISES(OpenDoc(other), "false", "Header not found");
}

// The declared length of 999 runs past the end of the text, so the data's end has to come from the
// endstream keyword. One line end before the keyword (LF, CR LF or CR) is not data, and the
// keyword may also follow the data directly.
TEST(XRefRebuilderTest, StreamLengthIsFoundWhateverEndsTheData) {
    for (const char* tail :
         {"\nendstream", "\r\nendstream", "\rendstream", "endstream", "\nendstream %c\n  endobj"}) {
        SCOPED_TRACE(tail);
        std::string pdf = kHeader;
        pdf += "1 0 obj\n<< /Type /Catalog >>\nendobj\n";
        pdf += "2 0 obj\n<< /Length 999 >>\nstream\nsome data";
        pdf += tail;
        // The last tail brings its own endobj, placed behind a comment; adding another would no
        // longer test that the comment is passed over between the two keywords.
        if (std::string(tail).find("endobj") == std::string::npos) pdf += "\nendobj\n";
        pdf += "trailer\n<< /Root 1 0 R >>\n";
        auto doc = OpenDoc(pdf);
        EXPECT_TRUE(doc->IsRepaired());
        EXPECT_EQ("some data", StreamText(*doc, 2));
        // "some data" is 4 + 1 + 4 = 9 bytes, so a line end wrongly counted as data would show
        // here as 10 or 11.
        EXPECT_EQ(9u, doc->GetObj(2)->GetRawStreamLength());
    }
    // The only line end between the two keywords belongs to "stream". The data is therefore empty,
    // and taking off a line end before endstream as well must not push the length below zero.
    std::string nothing = kHeader;
    nothing += "2 0 obj\n<< >>\nstream\nendstream\nendobj\n";
    auto doc = OpenDoc(nothing);
    EXPECT_EQ(0u, doc->GetObj(2)->GetRawStreamLength());
}

// The first endstream is followed by "x" and so counts as data; the second is followed by endobj
// and ends the stream. Object 3 shows that the scan resumes at the right place.
TEST(XRefRebuilderTest, EndstreamInsideTheDataIsSkippedUnlessEndobjFollows) {
    std::string pdf = kHeader;
    pdf += "2 0 obj\n<< >>\nstream\nab\nendstream x\ncd\nendstream\nendobj\n3 0 obj\n(z)\nendobj\n";
    auto doc = OpenDoc(pdf);
    EXPECT_EQ("ab\nendstream x\ncd", StreamText(*doc, 2));
    EXPECT_EQ("z", ObjText(doc->GetObj(3)));
}

// Object 1 runs straight into the header of object 2, and object 3 into the trailer keyword.
// Either must end the open object without being swallowed by it.
TEST(XRefRebuilderTest, MissingEndobjDoesNotLoseTheNextObject) {
    std::string pdf = kHeader;
    pdf += "1 0 obj\n<< /Type /Catalog >>\n2 0 obj\n(two)\nendobj\n3 0 obj\n[1 2]\n";
    pdf += "trailer\n<< /Root 1 0 R >>\n";
    auto doc = OpenDoc(pdf);
    EXPECT_TRUE(doc->GetRoot()->IsDict());
    EXPECT_EQ("two", ObjText(doc->GetObj(2)));
    EXPECT_EQ(2u, doc->GetObj(3)->Size());
}

// Objects and trailers follow opposite rules: the later object 2 replaces the earlier one, but the
// later trailer, which has /Prev, does not replace the one without it. /U stands only in the
// second trailer, so its absence shows which was kept.
TEST(XRefRebuilderTest, LastDefinitionWinsAndTheFirstRevisionsTrailerStays) {
    std::string pdf = kHeader;
    pdf += "1 0 obj\n<< /Type /Catalog /V 1 >>\nendobj\n2 0 obj\n(old)\nendobj\n";
    pdf += "trailer\n<< /Root 1 0 R >>\n";
    pdf += "2 0 obj\n(new)\nendobj\ntrailer\n<< /Root 1 0 R /Prev 9 /U 1 >>\n";
    auto doc = OpenDoc(pdf);
    EXPECT_EQ("new", ObjText(doc->GetObj(2)));
    EXPECT_EQ(nullptr, doc->GetTrailer()->FindObj(Name("U")));
}

// Each bad unit stands between the catalog and object 3, so both neighbours must survive it. In
// the case that counts through a member, /N is object 5, which lies in the very stream whose
// member count it gives; resolving it needs the stream already read, and the scan must not recurse
// without end.
TEST(XRefRebuilderTest, UnreadableUnitsAreSkippedAndTheScanGoesOn) {
    struct Case {
        const char* name;
        std::string bad;
    } cases[] = {
        {"unparsable value", "2 0 obj\n<< /A ) >>\nendobj\n"},
        {"object number too large", "2000000 0 obj\n(big)\nendobj\n"},
        {"negative object number", "-4 0 obj\n(neg)\nendobj\n"},
        {"broken object stream",
         "4 0 obj\n<< /Type /ObjStm /N 2 /First 4 /Length 4 >>\nstream\n9 x \nendstream\nendobj\n"},
        {"object stream counting its members through one of them",
         "4 0 obj\n<< /Type /ObjStm /N 5 0 R /First 4 /Length 5 >>\nstream\n5 0 1\nendstream\n"
         "endobj\n"},
        {"debris between objects", ") ] >> <zz> \n"},
        // Each thousand brackets pass the nesting limit once.
        {"brackets left open, twenty times the nesting limit", std::string(20479, '[') + "\n"},
        {"object of brackets left open", "2 0 obj\n" + std::string(20479, '[') + "\nendobj\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string pdf = kHeader;
        pdf += "1 0 obj\n<< /Type /Catalog >>\nendobj\n" + c.bad + "3 0 obj\n(after)\nendobj\n";
        pdf += "trailer\n<< /Root 1 0 R >>\n";
        auto doc = OpenDoc(pdf);
        EXPECT_TRUE(doc->GetRoot()->IsDict());
        ASSERT_NE(nullptr, doc->GetObj(3));
        EXPECT_EQ("after", ObjText(doc->GetObj(3)));
    }
}

// For a compressed entry the offset field holds the number of the containing object stream, here
// 5, not a byte position.
TEST(XRefRebuilderTest, ObjectStreamMembersAreIndexedDuringTheScanAndParsedWhenUsed) {
    std::string pdf = kHeader;
    pdf += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    pdf += "5 0 obj\n" +
           ObjStmBody({{2, "<< /Type /Pages /Count 0 /Kids [] >>"}, {3, "[(three) 40 0 R]"}}) +
           "\nendobj\n";
    pdf += "trailer\n<< /Root 1 0 R >>\n";
    auto doc = OpenDoc(pdf);
    EXPECT_TRUE(doc->IsRepaired());
    Indirect* three = doc->GetObj(3);
    EXPECT_EQ(Indirect::e_compressed, three->GetEntryType());
    EXPECT_EQ(5u, three->GetOffset());
    // Must be checked before Size() and GetAt(), since reading the value is what loads the object.
    EXPECT_FALSE(three->IsLoaded());
    ASSERT_EQ(2u, three->Size());
    EXPECT_EQ("three", ObjText(three->GetAt(0)));
    // A reference to an object the file never defines is the null object.
    EXPECT_TRUE(three->GetAt(1)->IsNull());
    EXPECT_TRUE(doc->GetRoot()->FindObj(e_Pages)->IsDict());
}

// Members stay tied to the stream they were first found in, even when that stream's number is
// reused. Only a later plain object replaces a member; another object stream listing it does not.
// A stream whose number is already taken leaves the earlier object in place, yet its members are
// still indexed.
TEST(XRefRebuilderTest, ObjectStreamMembersGetTheValueTheScanMeetsFirstUnlessRedefined) {
    const std::string stm5 =
        "5 0 obj\n" + ObjStmBody({{3, "(three)"}, {4, "(four)"}}) + "\nendobj\n";
    struct Case {
        const char* name;
        std::string before;  // between the catalog and object stream 5
        std::string after;   // behind object stream 5
        const char* three;   // the value of object 3
        const char* five;    // the value of object 5 when it is no stream, else null
    } cases[] = {
        {"the stream's number defined again by a plain object", "", "5 0 obj\n(five)\nendobj\n",
         "three", "five"},
        {"a later object stream listing the same object", "",
         "6 0 obj\n" + ObjStmBody({{3, "(other)"}}) + "\nendobj\n", "three", nullptr},
        {"a later plain definition of a member", "", "3 0 obj\n(later)\nendobj\n", "later",
         nullptr},
        {"the stream's number taken before it", "5 0 obj\n(early)\nendobj\n", "", "three",
         "early"},
        {"a second object stream of the same number", "",
         "5 0 obj\n" + ObjStmBody({{3, "(other)"}, {7, "(seven)"}}) + "\nendobj\n", "three",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string pdf = kHeader;
        pdf += "1 0 obj\n<< /Type /Catalog >>\nendobj\n" + c.before + stm5 + c.after;
        pdf += "trailer\n<< /Root 1 0 R >>\n";
        auto doc = OpenDoc(pdf);
        ASSERT_TRUE(doc->IsRepaired());
        EXPECT_EQ(c.three, ObjText(doc->GetObj(3)));
        // Object 4 is listed in stream 5 alone, so it would be lost if a second definition of 5
        // were searched in place of the first.
        EXPECT_EQ("four", ObjText(doc->GetObj(4)));
        if (c.five) {
            EXPECT_EQ(c.five, ObjText(doc->GetObj(5)));
        }
    }
}

// /Later marks the second cross-reference stream and /Dict the plain trailer, which comes last in
// the text, so position alone would pick the dictionary.
TEST(XRefRebuilderTest, TrailerCompetition) {
    const std::string stm = "<< /Type /XRef /Size 3 /W [1 1 1] /Root 1 0 R /Length 0 >>\nstream\n"
                            "\nendstream";
    std::string pdf = kHeader;
    pdf += "1 0 obj\n<< /Type /Catalog >>\nendobj\n";
    pdf += "7 0 obj\n" + stm + "\nendobj\n";
    pdf += "8 0 obj\n<< /Type /XRef /Size 3 /W [1 1 1] /Root 1 0 R /Later 1 /Length 0 >>\n"
           "stream\n\nendstream\nendobj\n";
    pdf += "trailer\n<< /Root 1 0 R /Dict 1 >>\n";
    auto doc = OpenDoc(pdf);
    // A dictionary never replaces a cross-reference stream; the later stream wins.
    EXPECT_TRUE(doc->GetTrailer()->IsStream());
    EXPECT_NE(nullptr, doc->GetTrailer()->FindObj(Name("Later")));
    EXPECT_TRUE(doc->UsesXRefStreams());
    EXPECT_TRUE(doc->GetRoot()->IsDict());
}

// A dictionary entry whose reference leads to nothing reads as absent, which is why FindObj gives
// a null pointer. Fetched by number, object 40, which the catalog refers to, is a null object,
// while object 20, which nothing mentions, is free.
TEST(XRefRebuilderTest, UndefinedReferencesOfARepairedFileAnswerNull) {
    std::string pdf = kHeader;
    pdf += "1 0 obj\n<< /Type /Catalog /X 40 0 R /Z 0 0 R >>\nendobj\n";
    pdf += "trailer\n<< /Root 1 0 R >>\n";
    auto doc = OpenDoc(pdf);
    Obj* root = doc->GetRoot();
    EXPECT_EQ(nullptr, root->FindObj(Name("X")));
    EXPECT_EQ(nullptr, root->FindObj(Name("Z")));
    EXPECT_TRUE(doc->GetObj(40)->IsNull());
    EXPECT_TRUE(doc->GetObj(20)->IsFree());
}

// The preference for a trailer without /Prev holds only between trailers that both name a catalog.
// Both orders are tried, so neither "first wins" nor "last wins" can pass.
TEST(XRefRebuilderTest, TrailerNamingTheCatalogIsNotGivenUpForOneWithout) {
    std::string pdf = kHeader;
    // A first-page trailer with /Prev and /Root, then a main trailer with neither.
    pdf += "1 0 obj\n<< /Type /Catalog >>\nendobj\ntrailer\n<< /Root 1 0 R /Prev 99 >>\n";
    pdf += "2 0 obj\n(two)\nendobj\ntrailer\n<< /Size 3 >>\n";
    auto doc = OpenDoc(pdf);
    EXPECT_TRUE(doc->GetRoot()->IsDict());

    std::string later = kHeader;
    later += "trailer\n<< /Size 3 >>\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
    later += "trailer\n<< /Root 1 0 R /Prev 99 >>\n";
    EXPECT_TRUE(OpenDoc(later)->GetRoot()->IsDict());
}

// A trailer damaged in a hexadecimal string (its /ID) still names the catalog, read passing
// over the character; one that cannot be read even so is debris, as is a startxref offset
// that is no number, and the objects after them are found all the same (the scan used to
// end at either).
TEST(XRefRebuilderTest, DamagedTrailerDoesNotEndTheScan) {
    std::string pdf = kHeader;
    pdf += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    pdf += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    // The space after \x96 ends the escape as well as standing in the text; without it the
    // compiler would read the digits 42 as part of the same escape.
    pdf += "trailer\n<< /Root 1 0 R /ID [<41\x96 42><4142>] >>\n";
    EXPECT_TRUE(OpenDoc(pdf)->GetRoot()->IsDict());

    std::string debris = kHeader;
    debris += "1 0 obj\n<< /Type /Catalog /Pages 3 0 R >>\nendobj\n";
    // The string has no end before the dictionary's: no reading makes a trailer of it.
    debris += "trailer\n<< /Root 1 0 R /ID [<41\x96 42] >>\n";
    // Nor is the offset after startxref a number.
    debris += "startxref\n<4G>\n";
    // Objects 2 and 3 lie behind both pieces of debris, and the catalog's /Pages points to 3, so a
    // scan stopping early fails both checks below.
    debris += "2 0 obj\n(after)\nendobj\n";
    debris += "3 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    debris += "trailer\n<< /Root 1 0 R >>\n";
    auto doc = OpenDoc(debris);
    EXPECT_EQ("after", ObjText(doc->GetObj(2)));
    EXPECT_TRUE(doc->GetRoot()->FindObj(e_Pages)->IsDict());
}

// With no endstream, endobj closes the object. The data is the four declared bytes, without the
// line end after them.
TEST(XRefRebuilderTest, StreamWithoutEndstreamDoesNotEndTheScan) {
    std::string pdf = kHeader;
    pdf += "1 0 obj\n<< /Type /Catalog >>\nendobj\n";
    pdf += "2 0 obj\n<< /Length 4 >>\nstream\nabcd\nendobj\n";
    pdf += "3 0 obj\n(after)\nendobj\ntrailer\n<< /Root 1 0 R >>\n";
    auto doc = OpenDoc(pdf);
    EXPECT_TRUE(doc->GetRoot()->IsDict());
    EXPECT_EQ("after", ObjText(doc->GetObj(3)));
    EXPECT_EQ("abcd", StreamText(*doc, 2));
}

TEST(XRefRebuilderTest, ObjectsADamagedValueReadsOverAreFoundByTheirHeaders) {
    std::string pdf = kHeader;
    pdf += "1 0 obj\n<< /Type /Catalog /Pages 3 0 R /Other 5 0 R >>\nendobj\n";
    // A "(" left open: the string reads on over object 3 to the ")" of object 4's comment.
    pdf += "2 0 obj\n<< /A (open >>\nendobj\n";
    pdf += "3 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    // Parentheses nest inside a string: "(four)" opens and closes a second level, so the ")"
    // behind the percent sign is the one that closes the string opened in object 2. Inside a
    // string the percent sign starts no comment.
    pdf += "4 0 obj\n(four) % )\nendobj\n";
    // A definition the scan met and could not read stays undefined.
    pdf += "5 0 obj\nE< /A 1 >>\nendobj\n";
    pdf += "trailer\n<< /Root 1 0 R >>\n";
    auto doc = OpenDoc(pdf);
    EXPECT_TRUE(doc->IsRepaired());
    const Obj* pages = doc->GetRoot()->FindObj(e_Pages);
    EXPECT_TRUE(pages && pages->IsDict());
    ASSERT_NE(nullptr, doc->GetObj(4));
    EXPECT_EQ("four", ObjText(doc->GetObj(4)));
    EXPECT_TRUE(doc->GetObj(5)->IsNull());
}
