/*
 * Builds small PDF files in memory, opens them with OpenDoc and checks what the cross-reference
 * reading made of them. Most tests ask first whether the open went through the file's own table or
 * fell back to the repair, then look at single entries by object number and at the recorded
 * issues. Entries say where an object lies, and the object is parsed only on first use, so checks
 * of IsLoaded or of raw entries come before calls that need the value. Many files are made by
 * editing finished text, which works because the edits keep the length or lie behind the offsets
 * that must stay valid.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/Read/XRefTable.h"
#include "Support/PdfBuilder.h"
#include "Support/Raises.h"
#include "SDF/DocFixture.h"

using namespace plx::SDF;
using namespace plx::test;

namespace {

// The builder belongs to the caller because its OffsetOf is still needed after Build, to compare
// table entries with the real object positions. Three objects and the free entry 0 make a table of
// four entries, so the trailer says /Size 4, which other tests search for and replace.
std::string ThreeObjects(PdfBuilder& b) {
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [] /Count 0 >>");
    b.Add("(third)");
    return b.Build("/Root 1 0 R");
}

// A file whose objects 2, 3 and 4 live in object stream 5, listed by a cross-reference
// stream (object 6).
std::string PagesObjStmFile() {
    return ObjStmFile(ObjStmBody({{2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                                  {3, "(three)"},
                                  {4, "[2 0 R 99 0 R 0 0 R]"}}),
                      "<< /Type /Catalog /Pages 2 0 R >>", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
}

} // namespace

// The order of the checks matters: asking an object for its type or value loads it, so the
// unloaded state has to be checked before each step that follows a reference.
TEST(XRefParserTest, OpeningReadsOnlyTheStructureAndObjectsLoadOnUse) {
    PdfBuilder b;
    auto doc = OpenDoc(ThreeObjects(b));
    EXPECT_FALSE(doc->IsRepaired());
    EXPECT_EQ(4u, doc->GetXRef().Size());
    for (uint32_t i = 1; i <= 3; ++i) EXPECT_FALSE(doc->GetObj(i)->IsLoaded()) << i;

    Obj* root = doc->GetRoot();
    EXPECT_TRUE(root->IsDict());
    EXPECT_TRUE(doc->GetObj(1)->IsLoaded());
    EXPECT_FALSE(doc->GetObj(2)->IsLoaded());
    EXPECT_FALSE(doc->GetObj(3)->IsLoaded());
    // Following /Pages leads through the reference to object 2 and needs its dictionary, so object
    // 2 gets loaded here while object 3 stays untouched.
    EXPECT_STREQ("Pages", root->FindObj(e_Pages)->FindObj(e_Type)->GetName());
    EXPECT_TRUE(doc->GetObj(2)->IsLoaded());
    EXPECT_FALSE(doc->GetObj(3)->IsLoaded());
    EXPECT_EQ(b.OffsetOf(3), static_cast<int64_t>(doc->GetObj(3)->GetOffset()));
}

// The update lists a second object 3, and its /Prev names the base section. Sections are read from
// newest to oldest, so an entry already set must not be overwritten by the older one.
TEST(XRefParserTest, NewerSectionWinsAndOlderOnlyFillsTheRest) {
    PdfBuilder b;
    const std::string base = ThreeObjects(b);
    const std::string pdf =
        AppendUpdate(base, {{3, "(newer)"}}, "/Size 4 /Root 1 0 R", StartXRef(base));
    auto doc = OpenDoc(pdf);
    EXPECT_FALSE(doc->IsRepaired());
    EXPECT_EQ("newer", std::string(reinterpret_cast<const char*>(doc->GetObj(3)->GetBuffer()),
                                   doc->GetObj(3)->Size()));
    // The update has no new object 2, so this one is found only if /Prev was followed to the base
    // section.
    EXPECT_TRUE(doc->GetObj(2)->IsDict());
}

TEST(XRefParserTest, PrevChainThatComesBackEnds) {
    PdfBuilder b;
    const std::string base = ThreeObjects(b);
    // The update's /Prev names its own section; a second update points back at the first.
    const size_t own = base.size() + std::string("3 0 obj\n(newer)\nendobj\n").size();
    // The update starts with the text of its one object, 23 bytes here, and its section follows
    // directly. The offset base.size() + 23 is therefore that section's own position. If
    // AppendUpdate changed its layout, the number would no longer close the loop.
    const std::string looped =
        AppendUpdate(base, {{3, "(newer)"}}, "/Size 4 /Root 1 0 R", static_cast<int64_t>(own));
    auto doc = OpenDoc(looped);
    EXPECT_FALSE(doc->IsRepaired());
    // The base section is not on this chain, because /Prev leads back to the update itself. Only
    // object 3 is sure to be listed, so nothing is checked about objects 1 and 2.
    EXPECT_TRUE(doc->GetObj(3)->IsString());

    const std::string two = AppendUpdate(looped, {{2, "<< /Type /Pages /Count 0 /Kids [] >>"}},
                                         "/Size 4 /Root 1 0 R", StartXRef(looped));
    auto doc2 = OpenDoc(two);
    EXPECT_TRUE(doc2->GetObj(2)->IsDict());
}

// Offsets in the file count from the "%PDF" header, not from the first byte, so the reader has to
// add the length of the garbage to the startxref value and to the table's offsets. Without that,
// the open would end in the repair.
TEST(XRefParserTest, GarbageBeforeTheHeaderShiftsEveryOffset) {
    PdfBuilder b;
    const std::string pdf = std::string(300, 'x') + ThreeObjects(b);
    auto doc = OpenDoc(pdf, 1);
    EXPECT_FALSE(doc->IsRepaired());
    EXPECT_EQ("%PDF-1.7", doc->GetHeader());
    EXPECT_TRUE(doc->GetRoot()->IsDict());
    // The builder knows nothing of the 300 bytes put in front, so its offset is raised by 300 to
    // get the position in the whole file that the entry must hold.
    EXPECT_EQ(300 + b.OffsetOf(3), static_cast<int64_t>(doc->GetObj(3)->GetOffset()));
    EXPECT_TRUE(doc->GetIssueRecorder().HasIssue(e_issue_header_misplaced));
}

TEST(XRefParserTest, StartXRefIsLookedForInTheLast1028Bytes) {
    PdfBuilder b;
    const std::string pdf = ThreeObjects(b);
    // Position of the line end just before the keyword. The search needs this byte as well, so the
    // distance is measured from it and not from the "s" of startxref.
    const int64_t separator = static_cast<int64_t>(pdf.rfind("startxref")) - 1;
    // The distance is the number of bytes from the separator to the end of the file. At 1028 the
    // separator is the first byte of the searched tail. At 1029 the tail begins with "startxref"
    // itself, whole but without the byte before it, and the open has to repair.
    struct Case {
        int64_t distance;
        bool repaired;
    } cases[] = {{1028, false}, {1029, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        std::string padded = pdf;
        // Pads the file to exactly separator + distance bytes. The sum is partly unsigned, so the
        // file must not be longer than that already; the few bytes after startxref keep it well
        // below.
        padded.append(static_cast<size_t>(separator + c.distance - padded.size()), ' ');
        auto doc = OpenDoc(padded);
        EXPECT_EQ(c.repaired, doc->IsRepaired());
        EXPECT_TRUE(doc->GetRoot()->IsDict());
    }
}

// The table starts at 1 although its first line is the free head entry of object 0, so the shift
// is 1. The subsection written as "7 1" therefore describes object 6, which is also the number in
// the object's own header.
TEST(XRefParserTest, ClassicSubsectionsAreRenumberedWhenTheTableStartsAboveZero) {
    std::string pdf = "%PDF-1.4\n";
    const size_t a = pdf.size();
    pdf += "1 0 obj\n<< /Type /Catalog >>\nendobj\n";
    const size_t c = pdf.size();
    pdf += "6 0 obj\n(six)\nendobj\n";
    const size_t xref = pdf.size();
    char line[64];
    pdf += "xref\n1 2\n0000000000 65535 f\r\n";
    // Ten digits, five digits, the type letter, two spaces and CR LF make the 20 bytes that a
    // classic table line must have.
    std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", a);
    pdf += line;
    pdf += "7 1\n";
    std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", c);
    pdf += line;
    pdf += "trailer\n<< /Size 8 /Root 2 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";

    auto doc = OpenDoc(pdf, 1);
    EXPECT_FALSE(doc->IsRepaired());
    EXPECT_TRUE(doc->GetIssueRecorder().HasIssue(e_issue_malformed_structure));
    // The first subsection starts at the shift and stays; the later one moves down by it.
    EXPECT_TRUE(doc->GetObj(1)->IsFree());
    EXPECT_EQ(a, doc->GetObj(2)->GetOffset());
    // A missing entry comes back as null, so the test stops here instead of following the pointer
    // in the next lines.
    ASSERT_NE(nullptr, doc->GetObj(6));
    EXPECT_EQ(c, doc->GetObj(6)->GetOffset());
    EXPECT_TRUE(doc->GetObj(6)->IsString());
}

// An update over a table that starts above zero: the chain is read again renumbered, the
// older section's trailer let go before the table it refers into is emptied.
TEST(XRefParserTest, UpdateOverATableThatStartsAboveZeroIsReadRenumbered) {
    PdfBuilder b;
    std::string base = ThreeObjects(b);
    // Seven characters are replaced by seven, so the startxref offset and everything behind the
    // table keep their places and only the first object number is wrong.
    base.replace(base.find("xref\n0 "), 7, "xref\n1 ");
    const std::string pdf =
        AppendUpdate(base, {{3, "(newer)"}}, "/Size 4 /Root 1 0 R", StartXRef(base));
    auto doc = OpenDoc(pdf, 1);
    EXPECT_FALSE(doc->IsRepaired());
    EXPECT_TRUE(doc->GetIssueRecorder().HasIssue(e_issue_malformed_structure));
}

// The file has one object, but /Info names number 12, so the table has to grow to 13 entries, 0 to
// 12. The added entry is free, and looking up a key whose reference leads to a free entry gives
// null, as if the key were absent.
TEST(XRefParserTest, ReferenceInTrailerBeyondTheTableGrowsItWithAPlaceholder) {
    PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    auto doc = OpenDoc(b.Build("/Root 1 0 R /Info 12 0 R"));
    EXPECT_FALSE(doc->IsRepaired());
    EXPECT_EQ(13u, doc->GetXRef().Size());
    ASSERT_NE(nullptr, doc->GetObj(12));
    EXPECT_TRUE(doc->GetObj(12)->IsFree());
    EXPECT_EQ(nullptr, doc->GetTrailer()->FindObj(e_Info));
}

TEST(XRefParserTest, InUseLineWithOffsetZeroIsFreeExceptForTheFirstObject) {
    PdfBuilder b;
    std::string pdf = ThreeObjects(b);
    const int64_t xref = StartXRef(pdf);
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "%010lld 00000 n", static_cast<long long>(b.OffsetOf(3)));
    // Overwrites the 16 characters of offset and generation and leaves the "n", so the line still
    // claims to be in use. The search starts at the table so that no object text can match.
    pdf.replace(pdf.find(wanted, static_cast<size_t>(xref)), 16, "0000000000 00000");
    auto doc = OpenDoc(pdf);
    EXPECT_TRUE(doc->GetObj(3)->IsFree());
    EXPECT_FALSE(doc->GetObj(1)->IsFree());
}

// For a compressed object the entry's fields have another meaning: the offset is the number of the
// object stream, here 5, and the second number is the index within it. Object 3 comes after object
// 2 in the stream, so its index is 1. The generation is 0.
TEST(XRefParserTest, CrossReferenceStreamWithObjectStream) {
    auto doc = OpenDoc(PagesObjStmFile());
    EXPECT_FALSE(doc->IsRepaired());
    EXPECT_TRUE(doc->UsesXRefStreams());
    // A cross-reference stream has no separate trailer dictionary; the stream object takes the
    // trailer's place.
    EXPECT_TRUE(doc->GetTrailer()->IsStream());
    Indirect* three = doc->GetObj(3);
    EXPECT_EQ(Indirect::e_compressed, three->GetEntryType());
    EXPECT_EQ(5u, three->GetOffset());
    EXPECT_EQ(1u, three->GetSecondNum());
    EXPECT_EQ(0, three->GetGenNum());

    // Loading one object of the stream parses that object alone.
    EXPECT_TRUE(three->IsString());
    EXPECT_FALSE(doc->GetObj(2)->IsLoaded());
    EXPECT_FALSE(doc->GetObj(4)->IsLoaded());
    EXPECT_TRUE(doc->GetIssueRecorder().HasIssue(e_issue_object_in_object_stream));
    EXPECT_TRUE(doc->GetRoot()->FindObj(e_Pages)->IsDict());
}

TEST(XRefParserTest, CrossReferenceStreamIndexListsRanges) {
    std::string pdf = "%PDF-1.5\n";
    const int64_t off1 = pdf.size();
    pdf += "1 0 obj\n<< /Type /Catalog >>\nendobj\n";
    const int64_t off10 = pdf.size();
    pdf += "10 0 obj\n(ten)\nendobj\n";
    const int64_t xref = pdf.size();
    // The five entries are handed out along /Index [0 3 10 2]: the first three go to objects 0 to
    // 2, the last two to 10 and 11. Object 11 is the cross-reference stream itself, listed at its
    // own offset.
    const std::string data = XRefStmEntry(0, 0, 65535) + XRefStmEntry(1, off1, 0) +
                             XRefStmEntry(0, 0, 0) + XRefStmEntry(1, off10, 0) +
                             XRefStmEntry(1, xref, 0);
    pdf += XRefStmObject(11, "/Size 12 /Index [0 3 10 2] /Root 1 0 R", data) + "startxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    auto doc = OpenDoc(pdf);
    EXPECT_FALSE(doc->IsRepaired());
    EXPECT_EQ(12u, doc->GetXRef().Size());
    // Number 5 is below /Size 12 but in neither range, so its slot exists and stays empty.
    EXPECT_EQ(nullptr, doc->GetObj(5));
    EXPECT_TRUE(doc->GetObj(10)->IsString());
    EXPECT_EQ(static_cast<uint64_t>(xref), doc->GetObj(11)->GetOffset());
}

// The widths are one too large, one negative and one list with only two numbers. Each must be
// refused before entries are cut from the data.
TEST(XRefParserTest, BadFieldWidthsSendTheOpenToRepair) {
    for (const char* widths : {"/W [1 64 1]", "/W [1 -2 1]", "/W [1 2]"}) {
        SCOPED_TRACE(widths);
        std::string pdf = PagesObjStmFile();
        // The new text may differ in length, which does no harm to startxref: it names the start
        // of the stream object, and /W lies behind that. The widths alone make the open fail. The
        // repair must then still find object 3 inside the object stream.
        pdf.replace(pdf.find("/W [1 4 2]"), 10, widths);
        auto doc = OpenDoc(pdf);
        EXPECT_TRUE(doc->IsRepaired());
        EXPECT_TRUE(doc->GetObj(3)->IsString());
    }
}

TEST(XRefParserTest, HybridFileReadsXRefStmOfEveryTrailer) {
    // Objects 2-4 live in object stream 5 and only the stream section lists them. The
    // hybrid section may have a /Prev or not, and may itself be the older section of a
    // classic update that gives object 4 a new value.
    struct Case {
        // Adds an older section that lists only the free entry 0, so that /XRefStm and /Prev stand
        // in the same trailer and both have to be followed.
        bool with_prev;
        // Appends a classic update whose /Prev names the hybrid section, so that /XRefStm is met
        // in a trailer that is not the newest.
        bool updated;
    } cases[] = {{false, false}, {true, false}, {false, true}};
    for (const Case& c : cases) {
        const bool with_prev = c.with_prev;
        SCOPED_TRACE(std::string(with_prev ? "with /Prev" : "without /Prev") +
                     (c.updated ? ", updated" : ""));
        std::string pdf = "%PDF-1.5\n";
        const int64_t off1 = pdf.size();
        pdf += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
        const int64_t off5 = pdf.size();
        pdf += "5 0 obj\n" +
               ObjStmBody({{2, "<< /Type /Pages /Kids [] /Count 0 >>"}, {3, "(three)"}, {4, "4"}}) +
               "\nendobj\n";
        std::string older;
        int64_t prev = 0;
        if (with_prev) {
            prev = pdf.size();
            pdf += "xref\n0 1\n0000000000 65535 f\r\ntrailer\n<< /Size 7 >>\n";
        }
        const int64_t stm = pdf.size();
        // The range starts at 2 and has 3 entries, for objects 2, 3 and 4. Each entry is of type 2
        // and gives object stream 5 and the index 0, 1 or 2 within it.
        pdf += XRefStmObject(6, "/Size 7 /Index [2 3]",
                             XRefStmEntry(2, 5, 0) + XRefStmEntry(2, 5, 1) + XRefStmEntry(2, 5, 2));
        const int64_t xref = pdf.size();
        char line[64];
        pdf += "xref\n0 2\n0000000000 65535 f\r\n";
        std::snprintf(line, sizeof line, "%010lld 00000 n\r\n", static_cast<long long>(off1));
        pdf += line;
        pdf += "5 1\n";
        std::snprintf(line, sizeof line, "%010lld 00000 n\r\n", static_cast<long long>(off5));
        pdf += line;
        pdf += "trailer\n<< /Size 7 /Root 1 0 R /XRefStm " + std::to_string(stm) +
               (with_prev ? " /Prev " + std::to_string(prev) : std::string()) + " >>\nstartxref\n" +
               std::to_string(xref) + "\n%%EOF\n";
        if (c.updated) pdf = AppendUpdate(pdf, {{4, "44"}}, "/Size 7 /Root 1 0 R", xref);

        auto doc = OpenDoc(pdf);
        EXPECT_FALSE(doc->IsRepaired());
        ASSERT_NE(nullptr, doc->GetObj(3));
        EXPECT_EQ(Indirect::e_compressed, doc->GetObj(3)->GetEntryType());
        EXPECT_TRUE(doc->GetObj(3)->IsString());
        // The update's entry for object 4 is read first, so the compressed entry from the older
        // hybrid section must not replace it.
        EXPECT_EQ(c.updated ? 44 : 4, doc->GetObj(4)->GetNumber());
        EXPECT_TRUE(doc->GetRoot()->FindObj(e_Pages)->IsDict());
    }
}

// A number taken from the file must not decide how much memory the table gets. The start
// 4294967295 with a count of 4 also covers overflow: in 32 bits the sum would wrap to 3 and look
// harmless. The reference case covers growth through a trailer value, which would need 2147483648
// entries.
TEST(XRefParserTest, HugeSizesFromTheFileFailFastIntoTheRepair) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
    } cases[] = {
        {"trailer /Size", "/Size 4", "/Size 2000000000"},
        {"subsection count", "xref\n0 4", "xref\n0 2000000000"},
        {"subsection start", "xref\n0 4", "xref\n4294967295 4"},
        {"reference number", "/Root 1 0 R", "/Root 1 0 R /X 2147483647 0 R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder b;
        std::string pdf = ThreeObjects(b);
        // The replaced texts are in the table or the trailer, behind the objects and the start of
        // the table, so all offsets stay right and only the huge number can cause the repair.
        pdf.replace(pdf.find(c.from), std::string(c.from).size(), c.to);
        auto doc = OpenDoc(pdf);
        EXPECT_TRUE(doc->IsRepaired());
        // The bound is loose on purpose: it only shows that the table was sized by the few objects
        // found and not by the number in the file.
        EXPECT_LT(doc->GetXRef().Size(), 2000u);
        EXPECT_TRUE(doc->GetRoot()->IsDict());
    }
}

TEST(XRefParserTest, XRefTableOperations) {
    PdfBuilder b;
    auto doc = OpenDoc(ThreeObjects(b));
    XRefTable& xref = doc->GetXRef();
    EXPECT_EQ(nullptr, xref.Find(4));
    EXPECT_EQ(nullptr, xref.Find(400));
    // The refused Resize must leave the table as it was; the next append still getting index 4
    // confirms that.
    EXPECT_RAISES(xref.Resize(XRefTable::kMaxSize + 1), "count <= kMaxSize",
                  "Cross-reference table is too large");
    // A pending entry gets the next free number, 4, and can be found at once, but Size stays 4
    // until Grow takes it in. Growing to 6 must keep that entry at its number and not put an empty
    // slot over it.
    const size_t pending = xref.AppendPending(
        std::make_unique<Indirect>(doc.get(), nullptr, 0, 4, 0, Indirect::e_free, false));
    EXPECT_EQ(4u, pending);
    EXPECT_EQ(4u, xref.Size());
    EXPECT_NE(nullptr, xref.Find(4));
    xref.Grow(6);
    EXPECT_EQ(6u, xref.Size());
    EXPECT_EQ(4u, xref.GetEntry(4)->GetObjNum());
}

// The section "0 0" adds no entries, yet its trailer counts and its /Prev has to be followed, or
// the root would not be found. The new section is appended directly to the base, so its offset is
// base.size().
TEST(XRefParserTest, EmptySubsectionStillMakesASection) {
    PdfBuilder b;
    const std::string base = ThreeObjects(b);
    const std::string pdf = base + "xref\n0 0 \ntrailer\n<< /Size 4 /Root 1 0 R /Prev " +
                            std::to_string(StartXRef(base)) + " >>\nstartxref\n" +
                            std::to_string(base.size()) + "\n%%EOF\n";
    auto doc = OpenDoc(pdf);
    EXPECT_FALSE(doc->IsRepaired());
    EXPECT_TRUE(doc->GetRoot()->IsDict());
}

namespace {

// Changes only the first match. A text that is not found is reported as a failure, since the test
// would otherwise run on an unedited file. EXPECT is used because ASSERT returns without a value
// and cannot stand in a function that returns a string.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

} // namespace

TEST(XRefParserTest, DamagedDigitsInTheTableSendTheOpenToRepair) {
    // A number of the table that is no number reads as 0: object 3 would be filed under
    // another number or at offset 0, that is lost, while the file holds it whole. "<3>"
    // stands for object 3's line of the table.
    struct Case {
        const char* name;
        // Pairs of old and new text, applied in order. The first case shortens the subsection to
        // objects 0 to 2 and then puts object 3's line under a header of its own, "3X 1", whose
        // start is not a number.
        std::vector<std::pair<std::string, std::string>> edits;
    } cases[] = {
        {"subsection start", {{"0 4\n", "0 3\n"}, {"<3>", "3X 1\n<3>"}}},
        {"entry offset", {{"<3>", "000000X000 00000 n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder b;
        std::string pdf = ThreeObjects(b);
        char line[32];
        std::snprintf(line, sizeof line, "%010lld 00000 n", static_cast<long long>(b.OffsetOf(3)));
        const size_t xref = static_cast<size_t>(StartXRef(pdf));
        // Only the part from the table on is edited, so the object texts before it cannot match
        // and their offsets stay right.
        std::string table = pdf.substr(xref);
        // The pair is copied, so filling in the real line for the placeholder leaves the case's
        // own texts unchanged.
        for (auto [from, to] : c.edits) {
            for (std::string* text : {&from, &to})
                if (const size_t at = text->find("<3>"); at != std::string::npos)
                    text->replace(at, 3, line);
            table = Replaced(table, from, to);
        }
        auto doc = OpenDoc(pdf.substr(0, xref) + table);
        EXPECT_TRUE(doc->IsRepaired());
        ASSERT_NE(nullptr, doc->GetObj(3));
        EXPECT_TRUE(doc->GetObj(3)->IsString());
    }
}

TEST(XRefParserTest, RecordsTheIssuesOfTheFileStructure) {
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [] /Count 0 >>");
    const std::string clean = b.Build("/Root 1 0 R /ID [<0102> <0304>]");
    const std::string stream_file = b.BuildWithXRefStream("/Root 1 0 R /ID [<0102> <0304>]");
    // Builds the file anew for each header, because headers of different lengths move all objects
    // and the table must hold the matching offsets.
    const auto with_header = [&](const std::string& header) {
        PdfBuilder h(header);
        h.Add("<< /Type /Catalog /Pages 2 0 R >>");
        h.Add("<< /Type /Pages /Kids [] /Count 0 >>");
        return h.Build("/Root 1 0 R /ID [<0102> <0304>]");
    };
    // The identifier text goes into the newest trailer only, while the base keeps <0102> <0304>.
    // An empty text gives an update without /ID.
    const auto update = [&](const std::string& id) {
        return AppendUpdate(clean, {{2, "<< /Type /Pages /Kids [] /Count 0 >>"}},
                            "/Size 3 /Root 1 0 R " + id, StartXRef(clean));
    };

    struct Case {
        const char* name;
        std::string pdf;
        int32_t level;
        // The complete list of expected codes, in the order recorded, so an additional issue fails
        // the case too. This is why the base file has a binary comment and an /ID: without them
        // other codes would appear.
        std::vector<int32_t> codes;
    };
    // Levels do not simply add checks. The version 1.8 header is reported at level 3 and not at 2,
    // while a cross-reference stream is reported at 1 and 2 and not at 3. For identifiers, a
    // newest trailer without /ID counts as malformed, but one missing only in the oldest trailer
    // counts as a difference.
    const std::vector<Case> cases = {
        {"clean", clean, 1, {}},
        {"clean at level 3", clean, 3, {}},
        {"garbage before the header", "junk\n" + clean, 1, {e_issue_header_misplaced}},
        {"no binary comment", with_header("%PDF-1.7\n"), 1, {e_issue_no_binary_comment}},
        {"binary comment after white space",
         with_header("%PDF-1.7\n \r\n%\x80\x81\x82\x83\n"),
         1,
         {}},
        {"binary comment of low bytes", with_header("%PDF-1.7\n%abcd\n"), 1, {e_issue_no_binary_comment}},
        {"version 1.8", with_header("%PDF-1.8\n%\xE2\xE3\xCF\xD3\n"), 3, {e_issue_header_not_strict}},
        {"version 1.8 below level 3", with_header("%PDF-1.8\n%\xE2\xE3\xCF\xD3\n"), 2, {}},
        {"version 2.0", with_header("%PDF-2.0\n%\xE2\xE3\xCF\xD3\n"), 3, {e_issue_header_not_strict}},
        {"CR LF after the header", with_header("%PDF-1.4\r\n%\xE2\xE3\xCF\xD3\n"), 3, {}},
        {"space after the header", with_header("%PDF-1.4 \n%\xE2\xE3\xCF\xD3\n"), 3, {e_issue_header_not_strict}},
        {"no EOF marker", Replaced(clean, "%%EOF\n", ""), 1, {e_issue_file_end_malformed}},
        {"bytes after the EOF marker", clean + "junk", 1, {e_issue_file_end_malformed}},
        {"two line ends after the EOF marker", clean + "\n", 1, {e_issue_file_end_malformed}},
        {"CR LF around the EOF marker", Replaced(clean, "\n%%EOF\n", "\r\n%%EOF\r\n"), 1, {}},
        {"no line end around the EOF marker", Replaced(clean, "\n%%EOF\n", " %%EOF"), 1, {e_issue_file_end_malformed}},
        {"no file identifier", Replaced(clean, "/ID [<0102> <0304>]", ""), 1, {e_issue_trailer_id_malformed}},
        {"file identifier of one string", Replaced(clean, "<0102> <0304>]", "<0102>]"), 1, {e_issue_trailer_id_malformed}},
        {"file identifier holding a number", Replaced(clean, "<0304>]", "5]"), 1, {e_issue_trailer_id_malformed}},
        {"file identifier by reference", Replaced(clean, "[<0102> <0304>]", "2 0 R"), 1, {e_issue_trailer_id_malformed}},
        {"update keeps the identifier", update("/ID [<0102> <0304>]"), 1, {}},
        {"update changes the identifier", update("/ID [<0102> <0305>]"), 1, {e_issue_trailer_id_differs}},
        {"update without identifier", update(""), 1, {e_issue_trailer_id_malformed}},
        {"oldest trailer without identifier",
         AppendUpdate(Replaced(clean, "/ID [<0102> <0304>]", ""),
                      {{2, "<< /Type /Pages /Kids [] /Count 0 >>"}},
                      "/Size 3 /Root 1 0 R /ID [<0102> <0304>]",
                      StartXRef(Replaced(clean, "/ID [<0102> <0304>]", ""))),
         1,
         {e_issue_trailer_id_differs}},
        {"two spaces in a subsection header", Replaced(clean, "xref\n0 3", "xref\n0  3"), 1, {e_issue_subsection_spacing}},
        {"subsection header on the xref line", Replaced(clean, "xref\n0 3", "xref 0 3"), 1, {e_issue_xref_line_not_digit}},
        {"blank line after xref", Replaced(clean, "xref\n0 3", "xref\n\n0 3"), 1, {e_issue_xref_line_not_digit}},
        {"CR LF after xref", Replaced(clean, "xref\n0 3", "xref\r\n0 3"), 1, {}},
        {"cross-reference stream", stream_file, 1, {e_issue_xref_stream}},
        {"cross-reference stream at level 2", stream_file, 2, {e_issue_xref_stream}},
        {"cross-reference stream at level 3", stream_file, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each file is opened a second time at level 0, where the same faults must leave the list
        // empty.
        for (int32_t level : {c.level, 0}) {
            SCOPED_TRACE(level);
            auto doc = OpenDoc(c.pdf, level);
            // None of these deviations may cost the file its table: they are noted, and the open
            // still goes the normal way.
            EXPECT_FALSE(doc->IsRepaired());
            EXPECT_EQ(level == 0 ? std::vector<int32_t>{} : c.codes, IssueCodes(*doc));
        }
    }
}
