// Saving documents: the save flags and their rules, the body, object streams, both forms
// of cross-reference output, unreferenced objects, file identifiers, signature
// placeholders, and what a failed save leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

#include "Common/Crypto/MD5.h"
#include "Common/Crypto/RC4.h"
#include "Filters/CountFilter.h"
#include "Filters/FilterWriter.h"
#include "SDF/Objects/Bool.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "Common/Exception.h"
#include "Filters/MappedFile.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Number.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "SDF/Security/SignatureHandler.h"
#include "SDF/Objects/Str.h"
#include "Support/Corpus.h"
#include "Support/Files.h"
#include "Support/PdfBuilder.h"
#include "Support/Raises.h"
#include "SDF/DocFixture.h"

namespace plx::SDF {
namespace {

using plx::test::MemoryInput;
using plx::test::PdfBuilder;

// A catalog (1), a page tree (2) with one page (3) and its content (4), and /Info (5).
std::string SmallFile(const std::string& trailer_extra = "") {
    // The references in these bodies rely on objects being numbered from 1 in the order they are
    // added. Tests also fetch objects 3, 4 and 5 by number, so a new object belongs after the last
    // one. `trailer_extra` ends up in the trailer dictionary, which is how a test supplies an /ID.
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
    b.AddStream("", "BT ET");
    b.Add("<< /Title (Hello) >>");
    return b.Build("/Root 1 0 R /Info 5 0 R " + trailer_extra);
}

std::unique_ptr<SDFDoc> Open(const std::string& bytes) {
    return std::make_unique<SDFDoc>(MemoryInput(bytes));
}

// Copies the returned bytes into a string at once, so the result of one save can be compared with
// that of a later save on the same document.
std::string SaveToString(SDFDoc& doc, uint32_t flags, const char* header = "%PDF-1.7") {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    doc.Save(&bytes, &size, flags, nullptr, header);
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

// A missing entry gives an empty string, so it shows up as a failed comparison instead of a crash.
// The length comes from Size(), which keeps zero bytes inside binary values such as file
// identifiers.
std::string Text(const Obj* str) {
    return str ? std::string(reinterpret_cast<const char*>(str->GetBuffer()), str->Size()) : "";
}

std::string Title(SDFDoc& doc) {
    return Text(doc.GetObj(5)->FindObj(Name("Title")));
}

// Opens `bytes` afresh (with `password` when given) and checks that it holds the small
// file's content.
void ExpectSmallFileContent(const std::string& bytes, const char* password = nullptr) {
    // A reader that meets a bad cross-reference section can rebuild it by a repair, and the
    // content checks below would then still pass. Requiring an unrepaired document is what makes
    // this helper test the offsets that a save wrote.
    auto doc = Open(bytes);
    EXPECT_FALSE(doc->GetImpl()->IsRepaired());
    // A failed assertion returns from this helper only; the test that called it carries on.
    if (password) {
        ASSERT_TRUE(doc->GetImpl()->InitStdSecurityHandler(UString(password)));
    }
    EXPECT_EQ("Hello", Title(*doc));
    EXPECT_EQ("BT ET", plx::test::StreamText(*doc->GetImpl(), 4));
    EXPECT_TRUE(doc->GetObj(3)->FindObj(e_MediaBox));
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(DocSaveTest, EveryFormReadsBackWithTheSameObjects) {
    struct Case {
        const char* name;
        uint32_t flags;
        bool table;      // a classic "xref" table, not a stream
        bool obj_stms;   // object streams written
        bool appended;   // the bytes as read come first
    };
    const Case cases[] = {
        {"full with object streams", 0, false, true, false},
        {"full without object streams", SDFDoc::e_no_object_streams, true, false, false},
        {"incremental", SDFDoc::e_incremental_update, true, false, true},
        {"full, hexadecimal strings", SDFDoc::e_hex_strings | SDFDoc::e_no_object_streams, true,
         false, false},
        // A plain document cannot linearize: a full save, objects all at the top level.
        {"linearize asked of a plain document", SDFDoc::e_linearize, false, false, false},
    };
    const std::string original = SmallFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = Open(original);
        // The change is needed for the case with flags 0: an unchanged document would be handed
        // back byte for byte and no object stream would be written.
        doc->GetObj(5)->Put(Name("Subject"), new Str("changed"));
        const std::string saved = SaveToString(*doc, c.flags);
        ExpectSmallFileContent(saved);
        // The carriage return in front matters, because "startxref" also ends in "xref". Only a
        // keyword at the start of its line counts as a table.
        EXPECT_EQ(c.table, saved.find("\rxref\r") != std::string::npos);
        EXPECT_EQ(c.obj_stms, saved.find("/ObjStm") != std::string::npos);
        EXPECT_EQ(c.appended, saved.compare(0, original.size(), original) == 0);
        // An update keeps the original's startxref and adds its own, which makes two; a full save
        // has just the new one.
        EXPECT_EQ(c.appended ? 2u : 1u, Count(saved, "startxref"));
        EXPECT_EQ("%PDF", saved.substr(0, 4));
        EXPECT_EQ("%%EOF\n", saved.substr(saved.size() - 6));
        // The document now reads what it wrote, its change included.
        EXPECT_EQ("Hello", Title(*doc));
        EXPECT_EQ("BT ET", plx::test::StreamText(*doc->GetImpl(), 4));
        EXPECT_FALSE(doc->IsModified());
        if (c.flags & SDFDoc::e_hex_strings) {
            // 48 65 6C 6C 6F are the character codes of "Hello". The title itself was not changed,
            // so finding it in this form shows that a full save writes untouched strings anew as
            // well.
            EXPECT_NE(std::string::npos, saved.find("<48656C6C6F>"));
        }
        if (c.appended) {
            auto reread = Open(saved);
            // /Prev has to hold the offset that the original's startxref gives. That link is how a
            // reader of the updated file finds the objects which the update does not repeat.
            EXPECT_EQ(plx::test::StartXRef(original),
                      reread->GetTrailer()->FindObj(e_Prev)->GetNumber());
            EXPECT_EQ("changed", Text(reread->GetObj(5)->FindObj(Name("Subject"))));
        }
    }
}

// Counts the steps of a save.
class CountingMonitor : public ProgressMonitor {
public:
    void SetRange(int32_t lower, int32_t upper) override { m_range = upper - lower; }
    void SetStep(int32_t step) override { m_step = step; }
    void StepIt() override { ++m_steps; }
    // A range of -1 stands for one that was never set, so a save that skips SetRange cannot match
    // the expected 6.
    int32_t m_range = -1, m_step = 0, m_steps = 0;
};

TEST(DocSaveTest, SaveIntoAFilterWritesTheBufferSaveAndReportsProgress) {
    auto doc = Open(SmallFile());
    doc->GetObj(5)->Put(Name("Subject"), new Str("changed"));
    plx::Filters::MemoryFilter out(64, false);
    CountingMonitor monitor;
    doc->Save(out, SDFDoc::e_no_object_streams, &monitor, "%PDF-1.4");
    const std::string saved(reinterpret_cast<const char*>(out.GetBuffer()), out.Count());
    // Searching backwards from position 0 can match only at the very start, so 0 means "begins
    // with". After the header comes a comment line of four bytes above 127, the usual PDF sign
    // that the file holds binary data.
    EXPECT_EQ(0u, saved.rfind("%PDF-1.4\r%\xE2\xE3\xCF\xD3\r\n", 0));
    ExpectSmallFileContent(saved);
    // The range is 6 wide, the step is 1 and there are 6 calls of StepIt, so the progress ends
    // exactly at its upper bound.
    EXPECT_EQ(6, monitor.m_range);
    EXPECT_EQ(1, monitor.m_step);
    EXPECT_EQ(6, monitor.m_steps);
}

TEST(DocSaveTest, IncrementalIsDroppedForNewDocuments) {
    // A document made empty has no bytes to append to.
    SDFDoc fresh;
    // Both flags have to be dropped together: with no earlier bytes, an update alone could not be
    // opened. The result must therefore start with a header and open by itself, and its trailer
    // has an /Info although the test put none there.
    const std::string whole = SaveToString(fresh, SDFDoc::e_incremental_update |
                                                      SDFDoc::e_update_only);
    EXPECT_EQ(0u, whole.rfind("%PDF-1.7", 0));
    auto reread = Open(whole);
    EXPECT_TRUE(reread->GetTrailer()->FindObj(e_Info));

    // A repaired file has no cross-reference chain for an update to continue.
    std::string broken = SmallFile();
    // The replacement is as long as the keyword, nine characters, so the rest of the file keeps
    // its offsets. Only the way to the cross-reference table is lost, and that is enough to make
    // the reader repair the file.
    broken.replace(broken.rfind("startxref"), 9, "startxreX");
    auto repaired = Open(broken);
    ASSERT_TRUE(repaired->GetImpl()->IsRepaired());
    const std::string saved = SaveToString(*repaired, SDFDoc::e_incremental_update);
    EXPECT_EQ(1u, Count(saved, "startxref"));
    ExpectSmallFileContent(saved);

}

TEST(DocSaveTest, UpdateOnlyBufferHoldsJustTheAppendedBytes) {
    const std::string original = SmallFile();
    auto doc = Open(original);
    doc->GetObj(5)->Put(Name("Subject"), new Str("changed"));
    const std::string update =
        SaveToString(*doc, SDFDoc::e_incremental_update | SDFDoc::e_update_only);
    // The update opens with a line feed of its own. Joined to the original it must be read without
    // a repair, so the offsets in it have to count from the start of the original and not from the
    // start of this buffer.
    ASSERT_EQ('\n', update[0]);
    ExpectSmallFileContent(original + update);
}

TEST(DocSaveTest, NothingToSaveCopiesOrAppendsOneLineEnd) {
    // Unchanged and flags 0: the bytes as read.
    const std::string original = SmallFile();
    auto doc = Open(original);
    // Flags 0 ask for a full save with object streams once something has changed. Without a change
    // not even an /ID is added, though this file has none: the output equals the input in every
    // byte.
    EXPECT_EQ(original, SaveToString(*doc, 0));
    // Incremental with nothing changed (the file has its /ID): one LF is appended.
    const std::string with_id = SmallFile("/ID [<00112233445566778899AABBCCDDEEFF> <00>]");
    auto doc2 = Open(with_id);
    EXPECT_EQ(with_id + "\n", SaveToString(*doc2, SDFDoc::e_incremental_update));
}

TEST(DocSaveTest, FileIdentifierIsMadeOnceAndKept) {
    auto doc = Open(SmallFile());
    SaveToString(*doc, SDFDoc::e_no_object_streams);
    // The array is looked up in the saved document itself, not in a reread copy: the save puts the
    // identifier it made into the trailer in memory, where later saves find it.
    const Obj* ids = doc->GetTrailer()->FindObj(e_ID);
    ASSERT_TRUE(ids && ids->IsArray() && ids->Size() == 2);
    const std::string first = Text(ids->GetAt(0));
    EXPECT_EQ(16u, first.size());
    EXPECT_EQ(first, Text(ids->GetAt(1)));
    // The new change gives the update something to write, so the identifier is compared across two
    // real saves.
    doc->GetObj(5)->Put(Name("Subject"), new Str("again"));
    const std::string again = SaveToString(*doc, SDFDoc::e_incremental_update);
    // Only the first string is compared, as it is the part of a file identifier that stays the
    // same for the life of a document. The temporary document lives until the end of the full
    // expression, long enough for Text to copy the string out of it.
    EXPECT_EQ(first, Text(Open(again)->GetTrailer()->FindObj(e_ID)->GetAt(0)));
    // Two documents never share one.
    auto other = Open(SmallFile());
    SaveToString(*other, SDFDoc::e_no_object_streams);
    // Both documents were opened from the same bytes and saved with the same flags, so the
    // identifier must depend on more than the content.
    EXPECT_NE(first, Text(other->GetTrailer()->FindObj(e_ID)->GetAt(0)));
}

TEST(DocSaveTest, ClassicTableListsEveryEntryOrTheModifiedRuns) {
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [] /Count 0 >>");
    // With the two objects above this makes 8, so the table covers the numbers 0 to 8, nine
    // entries. The /ID given in the trailer spares the later update from having to make one.
    for (int i = 3; i <= 8; ++i) b.Add("<< /N " + std::to_string(i) + " >>");
    const std::string original = b.Build("/Root 1 0 R /ID [<01> <02>]");

    auto full_doc = Open(original);
    const std::string full = SaveToString(*full_doc, SDFDoc::e_no_object_streams);
    // The text searched for is 10 characters long and each entry takes exactly 20 bytes. The entry
    // of object n therefore starts at table + 10 + 20 * n; for object 3 that is table + 70.
    const size_t table = full.find("\rxref\r0 9\r");
    ASSERT_NE(std::string::npos, table);
    EXPECT_EQ("0000000000 65535 f\r\n", full.substr(table + 10, 20));
    for (uint32_t num = 1; num < 9; ++num) {
        const std::string line = full.substr(table + 10 + 20 * num, 20);
        // The first ten digits of an entry are a byte offset, and the object's own header must
        // stand there. For object 3 the eight characters "3 0 obj" and a carriage return are
        // compared.
        const uint64_t offset = std::stoull(line.substr(0, 10));
        EXPECT_EQ(std::to_string(num) + " 0 obj\r", full.substr(offset, 2 + std::to_string(num).size() + 5));
        EXPECT_EQ(" 00000 n\r\n", line.substr(10));
    }

    auto doc = Open(original);
    for (uint32_t num : {3u, 4u, 7u}) doc->GetObj(num)->Put(Name("M"), new Number(1));
    const std::string update = SaveToString(*doc, SDFDoc::e_incremental_update);
    // Takes the last table in the file, the one the update appended, and drops the carriage return
    // in front of it.
    const std::string tail = update.substr(update.rfind("\rxref\r") + 1);
    EXPECT_NE(std::string::npos, tail.find("xref\r3 2\r"));
    const size_t second = tail.find("7 1\r");
    ASSERT_NE(std::string::npos, second);
    // Objects 3, 4 and 7 changed, which gives the runs "3 2" and "7 1". The heading of the second
    // run is 4 characters and its single entry 20, so the trailer must follow 24 characters after
    // it, with no further run between.
    EXPECT_EQ(tail.find("trailer\r"), second + 4 + 20);
}

TEST(DocSaveTest, NoXRefSectionLeavesOutTableAndStartxref) {
    // The extra flag selects the form: without object streams the save writes a classic table,
    // otherwise a cross-reference stream. The cast gives both list elements one type, which the
    // loop needs to deduce its list.
    for (uint32_t extra : {uint32_t(SDFDoc::e_no_object_streams), 0u}) {
        SCOPED_TRACE(extra ? "table" : "stream");
        auto doc = Open(SmallFile());
        const std::string saved = SaveToString(*doc, SDFDoc::e_no_xref_section | extra);
        EXPECT_EQ(std::string::npos, saved.find("startxref"));
        EXPECT_EQ(std::string::npos, saved.find("\rxref\r"));
        // The trailer's data is kept in both forms. In the classic form the trailer dictionary
        // remains although its table is gone; in the other form the cross-reference stream itself
        // is still written and only the startxref that leads to it is left out.
        const char* expected = extra ? "trailer\r<<" : "/Type/XRef";
        EXPECT_NE(std::string::npos, saved.find(expected));
    }
}

TEST(DocSaveTest, CrossReferenceStreamFieldsFitTheirValues) {
    auto doc = Open(SmallFile());
    doc->GetObj(5)->Put(Name("Subject"), new Str("changed"));
    const std::string saved = SaveToString(*doc, 0);
    auto reread = Open(saved);
    const uint64_t start = plx::test::StartXRef(saved);
    // The trailer of a file read from a stream is the stream's dictionary.
    const Obj* widths = reread->GetTrailer()->FindObj(e_W);
    ASSERT_TRUE(widths && widths->Size() == 3);
    // The first field holds the kind of entry, a number from 0 to 2, so one byte is enough.
    EXPECT_EQ(1, widths->GetAt(0)->GetNumber());
    // The second width depends on the offset of the cross-reference stream itself. Together with
    // the next check this shows that a value of nothing but FF bytes gets one byte more: 255 takes
    // two bytes and 65535 takes three.
    EXPECT_EQ(start < 255 ? 1 : 2, widths->GetAt(1)->GetNumber());
    // The third field holds the generation 65535 of the head of the free list.
    EXPECT_EQ(3, widths->GetAt(2)->GetNumber());
    // /Index may be absent only when the stream lists every number from 0 up to /Size, since that
    // is what a reader assumes without it.
    EXPECT_EQ(nullptr, reread->GetTrailer()->FindObj(e_Index));
}

TEST(DocSaveTest, OffsetsPastTenDigitsTakeTheStreamForm) {
    auto doc = Open(SmallFile());
    plx::Filters::CountFilter far;
    // Moves the count forward without writing ten billion bytes. The number has 11 digits, one
    // more than the offset field of a classic table entry can hold, so the section must switch to
    // a stream by itself. The offset recorded for it has to equal this count.
    far.SetCount(10000000000ull);
    plx::Filters::FilterWriter writer(&far);
    doc->GetImpl()->WriteXRef(writer, false, false, false, 0);
    writer.Flush();
    EXPECT_TRUE(doc->GetImpl()->UsesXRefStreams());
    EXPECT_EQ(10000000000ull, doc->GetImpl()->GetXRefOffset());
}

TEST(DocSaveTest, ObjectStreamsGroupByAtMostAHundredAndLeaveOutWhatMayNotGoIn) {
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R /Names 6 0 R >>");
    b.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Add("<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources 5 0 R "
          "/Annots [7 0 R] >>");
    b.AddStream("", "BT ET");
    b.Add("<< /ProcSet [/PDF] >>");
    std::string names = "[";
    // The references run from 8 to 257, the numbers which the second loop below gives to its 250
    // dictionaries. Objects 1 to 7 are the ones added by name, so adding another in front would
    // shift this range.
    for (int i = 0; i < 250; ++i) names += std::to_string(8 + i) + " 0 R ";
    b.Add(names + "]");
    b.Add("<< /Type /Annot /Subtype /Widget /FT /Sig /Rect [0 0 1 1] >>");
    for (int i = 0; i < 250; ++i) b.Add("<< /I " + std::to_string(i) + " >>");
    const std::string original = b.Build("/Root 1 0 R");

    auto doc = Open(original);
    // Besides making the document modified, this touches an object that goes into an object
    // stream, so changed and unchanged objects are packed in one save.
    doc->GetObj(5)->Put(Name("Changed"), new Bool(true));
    const std::string saved = SaveToString(*doc, 0);
    auto reread = Open(saved);
    DocImpl& impl = *reread->GetImpl();
    std::vector<int> sizes;
    size_t packed = 0;
    for (uint32_t num = 1; num < impl.GetXRefSize(); ++num) {
        Indirect* entry = impl.GetObj(num);
        // Skips numbers without an object and free entries; neither has anything to count.
        if (!entry || entry->IsFree()) continue;
        if (entry->GetEntryType() == Indirect::e_compressed) ++packed;
        // Object streams are recognised by their /Type, and /N gives the number of objects in
        // each. They are collected in the order of their object numbers, so the vector compared
        // below depends on that order too.
        if (entry->IsStream() && entry->FindObj(e_Type) &&
            entry->FindObj(e_Type)->IsName(e_ObjStm))
            sizes.push_back(static_cast<int>(entry->FindObj(e_N)->GetNumber()));
    }
    // The names array, its 250 dictionaries and the page tree from the catalog keys; the
    // resources from the page, in a stream of their own.
    EXPECT_EQ((std::vector<int>{100, 100, 52, 1}), sizes);
    // 250 dictionaries, the names array, the page tree and the resources make 253. The other four
    // of the 257 objects stay outside: the catalog, the page, its content stream and the signature
    // field.
    EXPECT_EQ(253u, packed);
    for (uint32_t top : {1u, 3u, 4u, 7u})
        EXPECT_EQ(Indirect::e_in_use, impl.GetObj(top)->GetEntryType()) << top;
    // Object 257 is the last of the dictionaries, 8 + 249. Reading its /I back shows that the
    // index within the object stream leads to the right object and not just to some object.
    EXPECT_EQ(249, impl.GetObj(257)->FindObj(Name("I"))->GetNumber());
}

TEST(DocSaveTest, ObjectStreamSeparatesOnlyBareTokens) {
    SDFDoc doc;
    DocImpl& impl = *doc.GetImpl();
    Indirect* entries[] = {impl.AddObj(new Number(5)), impl.AddObj(new Name("A")),
                           impl.AddObj(new Str("x")), impl.AddObj(new Number(7))};
    Indirect* stm = impl.CreateObjectStream(entries, 4, 0);
    ASSERT_TRUE(stm);
    const std::string data = plx::test::StreamText(impl, stm->GetObjNum());
    // Each pair is an object number and where its text starts. In "5 /A(x)7" the number is at 0,
    // the name at 2, the string at 4 and the last number at 7. A space follows the first number
    // only; the parentheses of the string already part it from its neighbours.
    const std::string expected_pairs = std::to_string(entries[0]->GetObjNum()) + " 0 " +
                                       std::to_string(entries[1]->GetObjNum()) + " 2 " +
                                       std::to_string(entries[2]->GetObjNum()) + " 4 " +
                                       std::to_string(entries[3]->GetObjNum()) + " 7 ";
    EXPECT_EQ(expected_pairs + "5 /A(x)7", data);
    // The offsets in the pairs count from /First, so it must equal the length of the text in front
    // of the first object, the closing space included.
    EXPECT_EQ(expected_pairs.size(), stm->FindObj(e_First)->GetNumber());
    for (uint32_t i = 0; i < 4; ++i) {
        // For a compressed entry the two numeric fields change their meaning: the offset holds the
        // object number of the stream and the second number the position within it. Code that
        // reads either must look at the entry type first.
        EXPECT_EQ(Indirect::e_compressed, entries[i]->GetEntryType());
        EXPECT_EQ(i, entries[i]->GetSecondNum());
        EXPECT_EQ(stm->GetObjNum(), entries[i]->GetOffset());
    }
    // An empty group makes no stream and returns null, so a caller has to check the result.
    EXPECT_EQ(nullptr, impl.CreateObjectStream(entries, 0, 0));
}

TEST(DocSaveTest, UnreferencedObjectsAreFreedAndReferencesToFreeNumbersKept) {
    PdfBuilder b;
    // Every object that must disappear carries a /Gone key. The scan below can then look for the
    // key instead of for object numbers, which stay valid when a freed number is used again.
    b.Add("<< /Type /Catalog /Pages 2 0 R /Extra 8 0 R >>");
    b.Add("<< /Type /Pages /Kids [] /Count 0 >>");
    b.Add("<< /Kept true >>");    // 3, only through the trailer
    b.Add("<< /Gone 5 0 R >>");   // 4 -> 5, nothing reaches 4
    b.Add("<< /Gone 1 >>");       // 5
    b.Add("<< /Gone 7 0 R >>");   // 6 <-> 7, a cycle nothing reaches
    b.Add("<< /Gone 6 0 R >>");   // 7
    b.Set(9, "<< /Gone true >>"); // 8 is a free entry; 9 is unreferenced
    std::string original = b.Build("/Root 1 0 R /Extra 3 0 R");

    for (uint32_t extra : {0u, uint32_t(SDFDoc::e_no_object_streams)}) {
        SCOPED_TRACE(extra ? "table" : "stream");
        auto doc = Open(original);
        const std::string saved = SaveToString(*doc, SDFDoc::e_remove_unreferenced | extra);
        auto reread = Open(saved);
        DocImpl& impl = *reread->GetImpl();
        // Freed numbers may be taken again by what the save makes (object streams, the
        // cross-reference stream), never by what they held.
        for (uint32_t num = 1; num < impl.GetXRefSize(); ++num) {
            Indirect* entry = impl.GetObj(num);
            // A stream or a null object that took over a freed number is passed over here; a
            // dictionary must not show the key that marks the removed ones.
            if (entry && !entry->IsFree() && entry->IsDict()) {
                EXPECT_EQ(nullptr, entry->FindObj(Name("Gone"))) << num;
            }
        }
        // Nothing in the catalog leads to object 3, only /Extra in the trailer. The search for
        // reachable objects must therefore start from the whole trailer and not from /Root alone.
        EXPECT_TRUE(impl.GetObj(3)->FindObj(Name("Kept")));
        // The reference to the free number 8 now names a null object that is written.
        EXPECT_NE(std::string::npos, saved.find("/Extra 8 0 R"));
        // The catalog still says "8 0 R", so if the save gave number 8 to an object of its own,
        // /Extra would suddenly name that object. Writing a null object there keeps the number
        // occupied and the meaning of the reference unchanged.
        EXPECT_NE(std::string::npos, saved.find("8 0 obj\rnull\rendobj\r"));
    }
}

// How a test handler behaves: its values are `value_size` bytes long (0: the MD5 digest
// of what it was fed); with `fail`, GetSignature raises after the sample.
struct Behaviour {
    size_t value_size = 0;
    bool fail = false;
};

// Gathers all bytes fed to it and turns them into a value in GetSignature. The Behaviour is
// borrowed, so it must outlive every save, and a test may change it between two saves to alter
// what the same handler does. A null pointer means the plain digest throughout.
class DigestHandler : public SignatureHandler {
public:
    explicit DigestHandler(const Behaviour* behaviour = nullptr) : mp_behaviour(behaviour) {}
    void Update(const uint8_t* data, size_t count) override {
        m_fed.append(reinterpret_cast<const char*>(data), count);
    }
    void Reset() override { m_fed.clear(); }
    void GetSignature(std::vector<uint8_t>& out) override {
        // The first call is the sample and gives a normal 16-byte digest whatever the behaviour
        // says, so a save gets as far as making its placeholder. The count runs over the life of
        // the handler: Reset clears the fed bytes but not the count.
        const bool sample = m_calls++ == 0;
        if (!sample && mp_behaviour && mp_behaviour->fail) PLX_RAISE("The signing device is gone");
        out.assign(16, 0);
        Crypto::MD5(reinterpret_cast<const uint8_t*>(m_fed.data()),
                    static_cast<int32_t>(m_fed.size()), out.data());
        // Replaces the digest by a longer value. The placeholder made for a 16-byte sample has
        // room for 80 bytes, so the sizes 200 and 500 used below do not fit.
        if (!sample && mp_behaviour && mp_behaviour->value_size)
            out.assign(mp_behaviour->value_size, 0xAB);
        // Starts the next digest from nothing; otherwise the bytes fed for the sample or for an
        // earlier save would be part of the next value.
        m_fed.clear();
    }

private:
    std::string m_fed;
    const Behaviour* mp_behaviour;
    int m_calls = 0;
};

// The small file with an interactive form and a signature dictionary (6).
std::string SignedFile() {
    PdfBuilder b;
    // The form has no /SigFlags, so the value found after a save was set on the way.
    b.Add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] >> >>");
    b.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
    b.AddStream("", "BT ET");
    b.Add("<< /Title (Hello) >>");
    // /Contents is only a stub of one byte and there is no /ByteRange; both have to be replaced by
    // placeholders of full size, while /Name must come through unchanged.
    b.Add("<< /Type /Sig /Name (Signer) /Contents <00> >>");
    return b.Build("/Root 1 0 R /Info 5 0 R");
}

TEST(DocSaveTest, SignaturePlaceholdersAreFilledWithRangesAndValue) {
    for (uint32_t flags : {0u, uint32_t(SDFDoc::e_incremental_update)}) {
        auto doc = Open(SignedFile());
        SigDictTracker& tracker = doc->GetImpl()->GetSigDictTracker();
        // The number 1 ties the two calls together: the handler is registered under it and the
        // signature dictionary asks for it.
        tracker.AddHandler(1, std::make_unique<DigestHandler>());
        tracker.AddSignature(doc->GetObj(6), 1);
        std::string previous;
        // A second save writes its ranges into its own placeholders only.
        for (const char* round : {"first", "second"}) {
            SCOPED_TRACE(std::string(flags ? "incremental, " : "full, ") + round);
            doc->GetObj(5)->Put(Name("Subject"), new Str(round));
            const std::string saved = SaveToString(*doc, flags);
            if (flags) {
                // In an update each round must begin with the whole result of the one before. In
                // the first round `previous` is empty, so the comparison has no effect yet.
                EXPECT_EQ(0, saved.compare(0, previous.size(), previous));
            }
            previous = saved;

            // Searches from the end because the page has a /Contents key too and an updated file
            // still holds the signature of the earlier round. The key and its space are 10
            // characters, so `c` is the position of the opening bracket.
            const size_t contents = saved.rfind("/Contents ");
            ASSERT_NE(std::string::npos, contents);
            const size_t c = contents + 10;
            // The length includes both angle brackets, as the gap between the signed ranges must
            // cover them too.
            const size_t l = saved.find('>', c) + 1 - c;
            ASSERT_EQ('<', saved[c]);
            // Two brackets and two hexadecimal digits for each of 80 bytes, the 16 of the sample
            // and 64 to spare, make 162 characters.
            EXPECT_EQ(2 + 2 * (16 + 64), l);
            const size_t range_at = saved.rfind("/ByteRange ") + 11;
            // Two pairs of start and length that leave out only the value. With the value at 1000
            // in a file of 1500 bytes the array reads [0 1000 1162 338], since 1000 + 162 is 1162
            // and 338 bytes remain.
            const std::string expected = "[0 " + std::to_string(c) + " " + std::to_string(c + l) +
                                         " " + std::to_string(saved.size() - (c + l)) + "]";
            EXPECT_EQ(expected, saved.substr(range_at, expected.size()));
            // The ranges are known only when the whole file has been laid out, so they are written
            // over a placeholder of fixed width. The space after the bracket is part of the room
            // they did not need.
            EXPECT_EQ(' ', saved[range_at + expected.size()]);

            // The value is the digest of everything but the value and its delimiters.
            const std::string signed_bytes = saved.substr(0, c) + saved.substr(c + l);
            uint8_t digest[16];
            Crypto::MD5(reinterpret_cast<const uint8_t*>(signed_bytes.data()),
                        static_cast<int32_t>(signed_bytes.size()), digest);
            std::string hex;
            for (uint8_t byte : digest) {
                char two[3];
                std::snprintf(two, sizeof two, "%02X", byte);
                hex += two;
            }
            // The bracket and the 32 digits of the digest take 33 characters. Of the 162 there
            // remain 129: 128 zeros that fill up the unused room, and the closing bracket.
            EXPECT_EQ("<" + hex, saved.substr(c, 33));
            EXPECT_EQ(std::string(l - 34, '0') + ">", saved.substr(c + 33, l - 33));

            auto reread = Open(saved);
            EXPECT_FALSE(reread->GetImpl()->IsRepaired());
            // The value 3 sets both bits of /SigFlags: the document contains signatures, and it
            // should be saved only by appending to it.
            EXPECT_EQ(3, reread->GetImpl()
                             ->GetRoot()
                             ->FindObj(e_AcroForm)
                             ->FindObj(e_SigFlags)
                             ->GetNumber());
            EXPECT_EQ("Signer", Text(reread->GetObj(6)->FindObj(Name("Name"))));
            EXPECT_EQ(round, Text(reread->GetObj(5)->FindObj(Name("Subject"))));
        }
    }
}

TEST(DocSaveTest, FailedSaveLeavesTheDocumentReadingItsInput) {
    struct Case {
        const char* name;
        size_t value_size; // a value longer than its placeholder
        bool fail;         // the handler raises
        const char* message;
    };
    const Case cases[] = {
        {"value too long", 200, false, "The signature does not fit its placeholder"},
        {"handler fails", 0, true, "The signing device is gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t flags : {0u, uint32_t(SDFDoc::e_incremental_update)}) {
            auto doc = Open(SignedFile());
            doc->GetObj(5)->Put(Name("Subject"), new Str("changed"));
            // The handler keeps a pointer to this object, so it has to stay in scope for both
            // saves of the round.
            Behaviour behaviour{c.value_size, c.fail};
            SigDictTracker& tracker = doc->GetImpl()->GetSigDictTracker();
            tracker.AddHandler(1, std::make_unique<DigestHandler>(&behaviour));
            tracker.AddSignature(doc->GetObj(6), 1);
            const uint8_t* bytes = nullptr;
            size_t size = 0;
            // The handler's own message must reach the caller as the last part of the save's
            // general message, so the cause is not lost on the way up.
            EXPECT_RAISES_MSG(doc->Save(&bytes, &size, flags, nullptr, "%PDF-1.7"),
                              std::string("An error occurred while trying to save the file.\n\t"
                                          "The file might be locked, corrupt, or "
                                          "unavailable.\nDetailed error:\n\t") +
                                  c.message);
            // The stream written before the failure still reads its own bytes, and the
            // change is still there to be saved.
            EXPECT_EQ("BT ET", plx::test::StreamText(*doc->GetImpl(), 4));
            EXPECT_TRUE(doc->IsModified());
            // Changes the behaviour behind the handler's pointer, so the handler that has just
            // failed now returns its 16-byte digest. The second save of the same document must
            // succeed, which shows that the failed one left no half-made state in the document or
            // its tracker.
            behaviour = Behaviour{};
            const std::string saved = SaveToString(*doc, flags);
            auto reread = Open(saved);
            EXPECT_EQ("changed", Text(reread->GetObj(5)->FindObj(Name("Subject"))));
            EXPECT_EQ("BT ET", plx::test::StreamText(*reread->GetImpl(), 4));
        }
    }
}

class DocSaveFileTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }
    // Replaces a file that exists already. The stream is a temporary, so the file is flushed and
    // closed before the function returns and can be opened right afterwards.
    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }
    std::string Get(const std::string& name) const { return plx::test::ReadFile(PathOf(name)); }
    // Reads through a file mapping and not from a copy in memory, so the tests that save over the
    // same path replace a file the document is still using.
    std::unique_ptr<SDFDoc> OpenPath(const std::string& name) const {
        return std::make_unique<SDFDoc>(
            std::make_unique<plx::Filters::MappedFile>(UString(PathOf(name))));
    }

    // Must be declared before m_dir, which is initialised from its path; members are set up in the
    // order of their declaration.
    plx::test::TempFolder m_temp{"plx-save-test"};
    const std::filesystem::path m_dir = m_temp.Path();
};

TEST_F(DocSaveFileTest, SavesOverItselfToOtherFilesAndAppendsToTheNewOne) {
    const std::string original = SmallFile();
    Put("in.pdf", original);
    auto doc = OpenPath("in.pdf");
    doc->GetObj(5)->Put(Name("Subject"), new Str("one"));
    // A full save over the file it reads.
    doc->Save(UString(PathOf("in.pdf")), 0, nullptr, "%PDF-1.7");
    ExpectSmallFileContent(Get("in.pdf"));
    // Read after the file was replaced: the document has to take its objects from the new file,
    // where they lie at other offsets than in the old one.
    EXPECT_EQ("Hello", Title(*doc));
    // To another file, then incrementally to that one: the old file stays as it is.
    doc->GetObj(5)->Put(Name("Subject"), new Str("two"));
    doc->Save(UString(PathOf("out.pdf")), SDFDoc::e_no_object_streams, nullptr, "%PDF-1.7");
    // Both files are copied here, before the update, so that the checks can tell a file that was
    // left alone from one that was written again.
    const std::string first_in = Get("in.pdf");
    const std::string first_out = Get("out.pdf");
    doc->GetObj(5)->Put(Name("Subject"), new Str("three"));
    doc->Save(UString(PathOf("out.pdf")), SDFDoc::e_incremental_update, nullptr, "%PDF-1.7");
    EXPECT_EQ(first_in, Get("in.pdf"));
    const std::string out = Get("out.pdf");
    // The earlier content of out.pdf must stand unchanged at the front. Since the document was
    // opened from in.pdf, this also shows that it moved over to the file it last saved to and that
    // the update continues that one.
    EXPECT_EQ(0, out.compare(0, first_out.size(), first_out));
    EXPECT_EQ("three", Text(Open(out)->GetObj(5)->FindObj(Name("Subject"))));
    EXPECT_EQ(UString(std::filesystem::absolute(PathOf("out.pdf")).string()),
              doc->GetImpl()->GetFileName());
}

TEST_F(DocSaveFileTest, FailedIncrementalSaveCutsTheFileBack) {
    const std::string original = SignedFile();
    Put("in.pdf", original);
    auto doc = OpenPath("in.pdf");
    doc->GetObj(5)->Put(Name("Subject"), new Str("changed"));
    SigDictTracker& tracker = doc->GetImpl()->GetSigDictTracker();
    // 500 bytes cannot fit the 80-byte placeholder, so the failure comes late, when the update has
    // already been laid out.
    const Behaviour too_long{500, false};
    tracker.AddHandler(1, std::make_unique<DigestHandler>(&too_long));
    tracker.AddSignature(doc->GetObj(6), 1);
    EXPECT_THROW(doc->Save(UString(PathOf("in.pdf")), SDFDoc::e_incremental_update, nullptr,
                           "%PDF-1.7"),
                 plx::Common::Exception);
    // Any appended bytes have to be gone again. What is compared is the file on disk, and the
    // stream read after it shows that the document's own view of the file is intact as well.
    EXPECT_EQ(original, Get("in.pdf"));
    EXPECT_EQ("BT ET", plx::test::StreamText(*doc->GetImpl(), 4));
    // A destination that cannot be made fails cleanly too.
    EXPECT_THROW(doc->Save(UString(PathOf("no/such/dir.pdf")), 0, nullptr, "%PDF-1.7"),
                 plx::Common::Exception);
    // The same document has now been through two failed saves of different kinds and still finds
    // its objects.
    EXPECT_EQ("Hello", Title(*doc));
}

TEST_F(DocSaveFileTest, FailedSaveLeavesTheDestinationAsItWas) {
    struct Case {
        const char* name;
        const char* dest; // "in.pdf": the document's own file
        uint32_t flags;
    };
    const Case cases[] = {
        {"full, to another file", "out.pdf", 0},
        {"update, to another file", "out.pdf", SDFDoc::e_incremental_update},
        {"full, over its own file", "in.pdf", 0},
        {"update of its own file", "in.pdf", SDFDoc::e_incremental_update},
    };
    const std::string original = SignedFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written anew for every case, so damage done in one cannot show up in or
        // hide behind another.
        Put("in.pdf", original);
        // This is not a PDF at all, so the smallest partial write to the destination would change
        // the comparison below.
        Put("out.pdf", "earlier bytes");
        auto doc = OpenPath("in.pdf");
        doc->GetObj(5)->Put(Name("Subject"), new Str("changed"));
        // The signature fails once the whole file is written.
        const Behaviour too_long{500, false};
        SigDictTracker& tracker = doc->GetImpl()->GetSigDictTracker();
        tracker.AddHandler(1, std::make_unique<DigestHandler>(&too_long));
        tracker.AddSignature(doc->GetObj(6), 1);
        EXPECT_THROW(doc->Save(UString(PathOf(c.dest)), c.flags, nullptr, "%PDF-1.7"),
                     plx::Common::Exception);
        EXPECT_EQ(original, Get("in.pdf"));
        EXPECT_EQ("earlier bytes", Get("out.pdf"));
        // Nothing of the failed save is left beside them.
        EXPECT_EQ(2, std::distance(std::filesystem::directory_iterator(m_dir),
                                   std::filesystem::directory_iterator()));
        // Holds whether or not the destination was the document's own file: after the failure it
        // still reads the input it was opened from.
        EXPECT_EQ("BT ET", plx::test::StreamText(*doc->GetImpl(), 4));
    }
}

TEST_F(DocSaveFileTest, DestinationThatCannotBeWrittenFailsWithTheSystemsReason) {
    Put("in.pdf", SmallFile());
    // A regular file, so that the path "plain/out.pdf" asks for a folder where there is none.
    Put("plain", "a file, not a folder");
    std::filesystem::create_directories(PathOf("folder.pdf"));
    struct Case {
        const char* name;
        std::string dest;
        const char* reason;
    };
    // The reasons are the texts the system gives for its error codes on Linux. Each case fails for
    // a different one, so a fixed message in the save could not pass all three.
    const Case cases[] = {
        {"missing folder", PathOf("no/such/out.pdf"), "No such file or directory"},
        {"file in place of a folder", PathOf("plain/out.pdf"), "Not a directory"},
        {"folder in place of the file", PathOf("folder.pdf"), "Is a directory"},
    };
    for (const Case& c : cases) {
        for (uint32_t flags : {0u, uint32_t(SDFDoc::e_incremental_update)}) {
            SCOPED_TRACE(std::string(c.name) + (flags ? ", update" : ", full"));
            auto doc = OpenPath("in.pdf");
            doc->GetObj(5)->Put(Name("Subject"), new Str("changed"));
            // The message has to name the destination exactly as it was given, followed by the
            // system's reason.
            EXPECT_RAISES_MSG(doc->Save(UString(c.dest), flags, nullptr, "%PDF-1.7"),
                              std::string("An error occurred while trying to save the file.\n\t"
                                          "The file might be locked, corrupt, or "
                                          "unavailable.\nDetailed error:\n\tAccess to ") +
                                  c.dest + " was denied: " + c.reason);
            // A failed save must not clear the modified state, or the change would be taken for
            // saved and a later save could leave it out.
            EXPECT_TRUE(doc->IsModified());
            EXPECT_EQ("Hello", Title(*doc));
        }
    }
}

TEST_F(DocSaveFileTest, GoodFullSaveOfARepairedFileTakesUpdatesAgain) {
    // A cross-reference offset that points nowhere: the file is read by a repair.
    std::string damaged = SmallFile();
    const size_t at = damaged.rfind("startxref");
    // The offset 999999 lies far behind the end of this small file. The keyword and the end marker
    // are still in order, so it is the bad offset alone that leads to the repair.
    damaged = damaged.substr(0, at) + "startxref\n999999\n%%EOF\n";
    Put("in.pdf", damaged);
    auto doc = OpenPath("in.pdf");
    ASSERT_TRUE(doc->GetImpl()->IsRepaired());
    doc->GetObj(5)->Put(Name("Subject"), new Str("one"));
    doc->Save(UString(PathOf("out.pdf")), 0, nullptr, "%PDF-1.7");
    // Once the document reads the file it has just written, it has a sound cross-reference chain.
    // The bar against updates, which holds for a repaired document, must be lifted with it.
    EXPECT_FALSE(doc->GetImpl()->IsRepaired());
    const std::string first = Get("out.pdf");
    doc->GetObj(5)->Put(Name("Subject"), new Str("two"));
    doc->Save(UString(PathOf("out.pdf")), SDFDoc::e_incremental_update, nullptr, "%PDF-1.7");
    const std::string second = Get("out.pdf");
    // An update: the first save's bytes stay as they were.
    EXPECT_EQ(0, second.compare(0, first.size(), first));
    // The comparison of the front part would also pass if the second save had written nothing, so
    // the file must have grown as well.
    EXPECT_LT(first.size(), second.size());
    auto reread = Open(second);
    EXPECT_FALSE(reread->GetImpl()->IsRepaired());
    EXPECT_EQ("two", Text(reread->GetObj(5)->FindObj(Name("Subject"))));
}

TEST(DocSaveTest, UpdateOfAFileWithBytesBeforeItsHeaderKeepsItsOffsetsRelative) {
    // Readers count a file's offsets from its header: the update's must be counted alike.
    const std::string junk = "bytes a mail program put before the header\n";
    std::string stream_form;
    {
        auto doc = Open(SmallFile());
        stream_form = SaveToString(*doc, 0);
    }
    const std::string inputs[] = {junk + SmallFile(), junk + stream_form};
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.find("/XRef") != std::string::npos ? "stream" : "table");
        auto doc = Open(input);
        // The bytes in front of the header must not count as damage; a repaired document would
        // refuse the update that this test is about.
        ASSERT_FALSE(doc->GetImpl()->IsRepaired());
        // The second round appends to the result of the first, so the link back to an earlier
        // section must also be counted from the header. The extra text is 43 bytes long: an object
        // at byte 1043 of the whole file has to be listed at 1000.
        for (const char* subject : {"one", "two"}) {
            doc->GetObj(5)->Put(Name("Subject"), new Str(subject));
            const std::string saved = SaveToString(*doc, SDFDoc::e_incremental_update);
            EXPECT_EQ(0, saved.compare(0, input.size(), input));
            auto reread = Open(saved);
            EXPECT_FALSE(reread->GetImpl()->IsRepaired());
            EXPECT_EQ(subject, Text(reread->GetObj(5)->FindObj(Name("Subject"))));
            EXPECT_EQ("BT ET", plx::test::StreamText(*reread->GetImpl(), 4));
        }
    }
}

TEST(DocSaveTest, EncryptedDocumentKeepsItsPasswordsAndEncryptsWhatItWrites) {
    for (const char* fixture : {"r2_user", "r4_user", "r6_user"}) {
        for (uint32_t flags : {0u, uint32_t(SDFDoc::e_no_object_streams),
                               uint32_t(SDFDoc::e_incremental_update)}) {
            SCOPED_TRACE(std::string(fixture) + " flags " + std::to_string(flags));
            auto doc = Open(plx::test::ReadFile(plx::test::TestDataDir() + "/SDF/encrypted_" +
                                                fixture + ".pdf"));
            ASSERT_TRUE(doc->GetImpl()->InitStdSecurityHandler(UString("user")));
            // The new string exists only in memory in the clear, so the save has to encrypt it
            // itself and cannot copy it from the input.
            doc->GetObj(3)->Put(Name("Subject"), new Str("Secret subject"));
            const std::string saved = SaveToString(*doc, flags);
            EXPECT_EQ(std::string::npos, saved.find("Secret subject"));
            // Only the user password was given before the save, yet the owner password must open
            // the result too. The save has to keep what the file stores for both.
            for (const char* password : {"user", "owner"}) {
                auto reread = Open(saved);
                // Without a password the file must not open; otherwise the reads below would also
                // succeed on a file that had lost its encryption.
                EXPECT_FALSE(reread->GetImpl()->InitSecurityHandler());
                ASSERT_TRUE(reread->GetImpl()->InitStdSecurityHandler(UString(password)));
                EXPECT_EQ("Secret subject", Text(reread->GetObj(3)->FindObj(Name("Subject"))));
                EXPECT_EQ("Secret info", Text(reread->GetObj(3)->FindObj(e_Info)));
                EXPECT_EQ("BT /F1 12 Tf 10 10 Td (Hello secret) Tj ET",
                          plx::test::StreamText(*reread->GetImpl(), 4));
            }
        }
    }
}

// Metadata kept in the clear by /EncryptMetadata false is read as stored and written as
// stored, never run through the AES cipher.
TEST(DocSaveTest, ClearMetadataStaysReadableThroughEverySave) {
    const std::string expected =
        "<?xml version=\"1.0\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">clear metadata</x:xmpmeta>";
    auto doc = Open(plx::test::ReadFile(plx::test::TestDataDir() +
                                        "/SDF/encrypted_r4_clear_metadata.pdf"));
    ASSERT_TRUE(doc->GetImpl()->InitStdSecurityHandler(UString("user")));
    // The number is taken from the document as opened and used again on the saved files, so the
    // test relies on a full save keeping object numbers.
    const uint32_t metadata =
        doc->GetTrailer()->FindObj(e_Root)->FindObj(e_Metadata)->GetObjNum();
    EXPECT_EQ(expected, plx::test::StreamText(*doc->GetImpl(), metadata));
    for (uint32_t flags : {0u, uint32_t(SDFDoc::e_no_object_streams)}) {
        SCOPED_TRACE(flags);
        const std::string saved = SaveToString(*doc, flags);
        // Looks for the words in the raw bytes, where they can be found only if the stream was
        // neither encrypted nor compressed.
        EXPECT_NE(std::string::npos, saved.find("clear metadata"));
        auto reread = Open(saved);
        ASSERT_TRUE(reread->GetImpl()->InitStdSecurityHandler(UString("user")));
        EXPECT_EQ(expected, plx::test::StreamText(*reread->GetImpl(), metadata));
    }
}

// An RC4 file of revision 2 (40-bit key) whose trailer has no /ID, so that its key comes
// from an empty identifier; user password "user", owner password "owner". Object 4 is its
// page content "BT ET" and object 5 its /Info with the title "Hello", both encrypted.
std::string EncryptedFileWithoutIdentifier() {
    static const uint8_t kPad[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41,
                                     0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
                                     0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80,
                                     0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
    // Fills a password up to 32 bytes with the start of the table: "user" takes 28 bytes of it and
    // "owner" 27. The password may not be longer than 32 characters, as the subtraction would then
    // wrap round.
    auto padded = [](const std::string& password) {
        return password + std::string(reinterpret_cast<const char*>(kPad), 32 - password.size());
    };
    auto md5 = [](const std::string& bytes) {
        uint8_t digest[16];
        Crypto::MD5(reinterpret_cast<const uint8_t*>(bytes.data()),
                    static_cast<int32_t>(bytes.size()), digest);
        return std::string(reinterpret_cast<const char*>(digest), 16);
    };
    // Takes the bytes by value and works on them in place, so the caller's string is not changed.
    // Input and output may be the same buffer because RC4 only combines each byte with one of its
    // key stream.
    auto rc4 = [](const std::string& key, std::string bytes) {
        Crypto::RC4State state;
        Crypto::RC4SetKey(state, reinterpret_cast<const uint8_t*>(key.data()),
                          static_cast<int>(key.size()));
        auto* data = reinterpret_cast<uint8_t*>(bytes.data());
        Crypto::RC4Crypt(state, data, data, bytes.size());
        return bytes;
    };
    auto hex = [](const std::string& bytes) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::string text = "<";
        // The loop variable is unsigned so that bytes from 128 up give a valid index after the
        // shift. The high half comes first: 4E is written as "4E".
        for (unsigned char c : bytes) text += {kDigits[c >> 4], kDigits[c & 15]};
        return text + ">";
    };
    // The owner entry is the padded user password, encrypted with the first 5 bytes of the digest
    // of the padded owner password. Five bytes are the 40 bits of the key.
    const std::string owner_key = rc4(md5(padded("owner")).substr(0, 5), padded("user"));
    const std::string permissions("\xFC\xFF\xFF\xFF", 4); // -4
    // The permissions go into the digest as four bytes, lowest first. In a file with an identifier
    // its first string would follow them; here nothing does. That is why giving such a file an /ID
    // would change the key and make its contents unreadable.
    const std::string key = md5(padded("user") + owner_key + permissions).substr(0, 5);
    auto object_key = [&](int num) {
        // Appends three bytes of object number, lowest first, and two of generation, all zero here
        // but the first, so it suits object numbers below 256. The object's key is the 5 bytes of
        // the file key plus 5, so 10 bytes of the digest.
        return md5(key + std::string{char(num), 0, 0, 0, 0}).substr(0, 10);
    };
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
    // The number passed to object_key has to be the one the builder gives this object, 4 for the
    // content and 5 for the title below. Moving an object without changing it would make the text
    // decrypt to garbage.
    b.AddStream("", rc4(object_key(4), "BT ET"));
    b.Add("<< /Title " + hex(rc4(object_key(5), "Hello")) + " >>");
    // The /P written here must equal the four permission bytes used for the key. /U is the padding
    // encrypted with the file key, against which a reader checks the user password; the strings of
    // this dictionary are not encrypted with an object key.
    b.Add("<< /Filter /Standard /V 1 /R 2 /P -4 /O " + hex(owner_key) + " /U " +
          hex(rc4(key, std::string(reinterpret_cast<const char*>(kPad), 32))) + " >>");
    return b.Build("/Root 1 0 R /Info 5 0 R /Encrypt 6 0 R");
}

// Its key does not survive a new identifier: every save keeps the file without one.
TEST(DocSaveTest, EncryptedFileWithoutIdentifierKeepsOpeningAfterASave) {
    const std::string file = EncryptedFileWithoutIdentifier();
    for (uint32_t flags : {0u, uint32_t(SDFDoc::e_no_object_streams),
                           uint32_t(SDFDoc::e_incremental_update)}) {
        SCOPED_TRACE(flags);
        auto doc = Open(file);
        ASSERT_TRUE(doc->GetImpl()->InitStdSecurityHandler(UString("user")));
        // Proves that the file built by hand decrypts properly before any save, so a later failure
        // can be put down to the save.
        ASSERT_EQ("Hello", Title(*doc));
        // Marks the catalog as changed without altering it. Without the mark, flags 0 would return
        // the input as it was and the save would not be tested.
        doc->GetObj(1)->SetModified(true);
        const std::string saved = SaveToString(*doc, flags);
        EXPECT_EQ(nullptr, Open(saved)->GetTrailer()->FindObj(e_ID));
        // Opens the result with the user password and compares the decrypted title and content,
        // which works only if the key is still the one derived without an identifier.
        ExpectSmallFileContent(saved, "user");
    }
}

} // namespace
} // namespace plx::SDF
