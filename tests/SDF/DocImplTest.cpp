/*
 * Checks a document as a whole: its table of indirect objects, the opening of damaged and
 * encrypted files, import between documents, cached resources and file names. Many tests build a
 * small PDF as text, open it and compare what its objects read as with what was written, so the
 * expected numbers and offsets follow from the order of the Add calls. A document made empty
 * already holds object 1, so the next number there is 2. The resource and rename tests report
 * through variables that outlive the document, because deletion and renaming are noticed from
 * outside it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Filters/Filter.h"
#include "SDF/Objects/Dict.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Number.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "SDF/SDFLinarDoc.h"
#include "SDF/SharedResource.h"
#include "SDF/SharedResourceCache.h"
#include "SDF/SharedResourcePtr.h"
#include "SDF/DocFixture.h"
#include "Support/DecodeAll.h"
#include "Support/PdfBuilder.h"
#include "Support/Raises.h"

using namespace plx::SDF;
using namespace plx::test;

namespace {

// Builds a file of two objects in a fixed order: the catalog becomes object 1 and the page tree
// object 2, which the default catalog and the /Root entry rely on. The extra text goes into the
// trailer after /Root, for example an /Encrypt entry.
std::string SimpleFile(const std::string& catalog = "<< /Type /Catalog /Pages 2 0 R >>",
                       const std::string& trailer_extra = "") {
    PdfBuilder b;
    b.Add(catalog);
    b.Add("<< /Type /Pages /Kids [] /Count 0 >>");
    return b.Build("/Root 1 0 R " + trailer_extra);
}

// The length comes from Size() rather than from a terminating zero, so a zero byte inside a string
// would be compared too.
std::string Text(Obj* obj) {
    return std::string(reinterpret_cast<const char*>(obj->GetBuffer()), obj->Size());
}

// A resource that notes, when it is deleted, whether the object it was built from still
// reads as a dictionary.
class DictResource : public SharedResource {
public:
    // The counter and the flag are held by reference, so they must be declared where they outlive
    // the document that may delete this resource last.
    DictResource(Obj* obj, int& deletions, bool& obj_alive)
        : mp_obj(obj), m_deletions(deletions), m_obj_alive(obj_alive) {}
    // Reading the object here is the point of the class: if the document deleted its objects
    // before its cached resources, this call would touch a deleted object.
    ~DictResource() override {
        ++m_deletions;
        m_obj_alive = mp_obj->IsDict();
    }
    // The cache test looks the resource up by this same object, so it must be the one passed to
    // Find.
    Obj* GetSDFObj() const override { return mp_obj; }

private:
    Obj* mp_obj;
    int& m_deletions;
    bool& m_obj_alive;
};

} // namespace

TEST(DocImplTest, NewDocumentHoldsTrailerAndInformation) {
    SDFDoc doc;
    DocImpl& impl = *doc.GetImpl();
    EXPECT_EQ(&doc, impl.GetSDFDoc());
    // Object 0 is the head of the list of free entries and never a usable object; 65535 is the
    // generation the PDF format gives it.
    Indirect* head = impl.GetObj(0);
    EXPECT_TRUE(head->IsFree());
    EXPECT_EQ(65535u, head->GetSecondNum());
    Obj* info = impl.GetTrailer()->FindObj(e_Info);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(1u, info->GetObjNum());
    EXPECT_EQ("Kelvora Quillo, V6.60422", Text(info->FindObj(e_Producer)));
    // Both dates are compared with each other and not with a clock, so the test does not depend on
    // when it runs.
    EXPECT_EQ(Text(info->FindObj(e_ModDate)), Text(info->FindObj(e_CreationDate)));
    // Searching backwards from position 0 can match at the very start alone, so a result of 0
    // means that the text begins with "D:".
    EXPECT_EQ(0, Text(info->FindObj(e_ModDate)).rfind("D:", 0));
    // A document made in memory has no parser, so there is nothing to load an entry from; asking
    // for it raises instead of yielding an empty object.
    EXPECT_RAISES(impl.LoadObj(*impl.GetObj(1)), "m_obj_parser.get() != NULL",
                  "Document is not attached to a file");
}

TEST(DocImplTest, FreedNumbersAreReusedWithTheNextGeneration) {
    SDFDoc doc;
    DocImpl& impl = *doc.GetImpl();
    // Number 1 is taken by the information dictionary, so eight new objects receive 2 to 9.
    for (int i = 2; i <= 9; ++i)
        EXPECT_EQ(static_cast<uint32_t>(i), doc.CreateIndirectDict()->GetObjNum());
    // Freed entries are chained from object 0, the last one freed first. After 7 and then 9 are
    // freed, the offset of entry 0 holds 9 and the offset of entry 9 holds 7.
    impl.FreeObj(impl.GetObj(7));
    impl.FreeObj(impl.GetObj(9));
    EXPECT_EQ(9u, impl.GetObj(0)->GetOffset());
    EXPECT_EQ(7u, impl.GetObj(9)->GetOffset());
    EXPECT_TRUE(impl.GetObj(7)->IsFree());
    EXPECT_RAISES(impl.GetObj(7)->GetType(), "obj.IsFree() == false",
                  "Attempt to load a free object");

    // New objects take their numbers from the head of the free list: 9 first, then 7. With the
    // list used up, the next number is 10, one past the end of the table. The generation of 9 has
    // risen from 0 to 1, so an old reference "9 0 R" does not mean the new object.
    Indirect* again = impl.AddObj(new Number(5));
    EXPECT_EQ(9u, again->GetObjNum());
    EXPECT_EQ(1u, again->GetSecondNum());
    Indirect* next = impl.AddObj(nullptr);
    EXPECT_EQ(7u, next->GetObjNum());
    EXPECT_EQ(10u, impl.AddObj(nullptr)->GetObjNum());
    EXPECT_TRUE(impl.IsModified());
}

// Each call makes a null object of its own, under the next number, that the document lists.
TEST(DocImplTest, CreatedNullsAreIndirectObjectsOfTheirOwn) {
    SDFDoc doc;
    Indirect* first = doc.CreateIndirectNull();
    Indirect* second = doc.CreateIndirectNull();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetObjNum() + 1, second->GetObjNum());
    EXPECT_TRUE(first->IsNull());
    EXPECT_FALSE(first->IsFree());
    // The pointer returned at creation is the table's own entry, not a second handle to it.
    EXPECT_EQ(first, doc.GetObj(first->GetObjNum()));
    EXPECT_TRUE(doc.IsModified());
}

// Adding an indirect object that is already in this document hands back the same entry and makes
// no new number. One from another document is refused, since its number has a meaning in that
// document's table alone; it has to be imported instead.
TEST(DocImplTest, AddObjKeepsObjectsOfThisDocumentAndRefusesOthers) {
    SDFDoc doc;
    SDFDoc other;
    Indirect* mine = doc.CreateIndirectDict();
    EXPECT_EQ(mine, doc.GetImpl()->AddObj(mine));
    Indirect* theirs = other.CreateIndirectDict();
    EXPECT_RAISES(doc.GetImpl()->AddObj(theirs), "d == NULL",
                  "The object belongs to a different document");
}

TEST(DocImplTest, SwapExchangesValuesAndEntries) {
    auto doc = OpenDoc(SimpleFile());
    // Asking for the type loads object 1, while nothing here has yet asked the same of object 2,
    // so the swap has to cope with a value that may still be in the file.
    doc->GetObj(1)->GetType();
    // Swap exchanges the values and leaves the entries in place: number 1 now reads as the page
    // tree. Object 0 cannot take part, as the next failing call shows.
    doc->Swap(1, 2);
    EXPECT_STREQ("Pages", doc->GetObj(1)->FindObj(e_Type)->GetName());
    EXPECT_STREQ("Catalog", doc->GetObj(2)->FindObj(e_Type)->GetName());
    EXPECT_RAISES_MSG(doc->Swap(1, 0), "Swap operation failed.");

    Indirect* first = doc->GetObj(1);
    // SwapEntries moves the entries themselves. The pointer obtained for number 1 is afterwards
    // found under 2 and reports 2 as its number, so pointers held by callers follow the object and
    // not the number.
    doc->SwapEntries(1, 2);
    EXPECT_EQ(first, doc->GetObj(2));
    EXPECT_EQ(2u, first->GetObjNum());
    EXPECT_TRUE(first->IsModified());
}

// An object that is not where the table says (the table opened cleanly) is found by its
// header, as a repair would find it: an offset into another object, onto another object's
// header, a few bytes off, past the end. Streams take their data from where they are
// found. Without a header of its own, what stands at the listed place is read as before.
TEST(DocImplTest, ObjectNotWhereTheTableSaysIsFoundByItsHeader) {
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [] /Count 0 >>");
    b.Add("(three)");
    b.AddStream("", "BT (hello) Tj ET");
    const std::string pdf = b.Build("/Root 1 0 R");
    // Taken before the table is altered: these are the true places, from which the wrong ones are
    // derived.
    const int64_t two = b.OffsetOf(2), three = b.OffsetOf(3), four = b.OffsetOf(4);
    // Lists `offset` for object `num` in the table.
    const auto listing = [&](int num, int64_t offset) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010lld 00000 n", static_cast<long long>(offset));
        std::string out = pdf;
        // The line "0 " has to follow directly, so the search does not stop at the "xref" inside
        // "startxref", which is followed by an offset.
        const size_t table = out.rfind("xref\n0 ");
        // Skips the "xref" line and the line with the range, then 20 bytes for each entry before
        // the wanted one; object 3 starts 60 bytes into the entries. The 18 characters replaced
        // leave the two bytes of the entry's line end alone.
        const size_t line = out.find('\n', out.find('\n', table) + 1) + 1 + 20 * num;
        out.replace(line, 18, entry);
        return out;
    };
    // In turn: just past the first digit of the object's own header, shortly before it, on the
    // header of object 2, inside object 2, and far past the end of the file.
    for (const int64_t wrong : {three + 1, three - 3, two, two + 12, int64_t{1} << 40}) {
        SCOPED_TRACE(wrong);
        auto doc = OpenDoc(listing(3, wrong));
        EXPECT_EQ("three", Text(doc->GetObj(3)->GetObj()));
        // The object is found without rebuilding the whole table, so the document does not count
        // as repaired, and object 2 must still read as before.
        EXPECT_FALSE(doc->IsRepaired());
        EXPECT_STREQ("Pages", doc->GetObj(2)->FindObj(e_Type)->GetName());
    }
    // One place lies inside the stream's own header, the other on the header of object 3. The data
    // must be read relative to the header that was found, or its start would be off by the same
    // error.
    for (const int64_t wrong : {four + 5, three}) {
        SCOPED_TRACE(wrong);
        auto doc = OpenDoc(listing(4, wrong));
        EXPECT_EQ("BT (hello) Tj ET", StreamText(*doc, 4));
    }
    std::string renamed = pdf;
    // The new header has the same seven characters in length, so the offsets in the table stay
    // right. No header "3 0 obj" is left to find, and the value at the listed place is used.
    renamed.replace(renamed.find("3 0 obj"), 7, "9 0 obj");
    EXPECT_EQ("three", Text(OpenDoc(renamed)->GetObj(3)->GetObj()));
}

// A damaged byte in a hexadecimal string (a date of the catalog) loses that character, not
// the object, and with the catalog the document. The strict reading, which raises "Bad
// String" for it, comes first; an object damaged otherwise still fails as it failed.
TEST(DocImplTest, ObjectWithADamagedHexStringIsReadPassingTheCharacter) {
    // The space after \x96 also ends the C++ escape, which would otherwise swallow the digits 42.
    // Read tolerantly, 41 gives "A", the byte 0x96 is passed over and 42 gives "B".
    const std::string damaged("<< /Type /Catalog /LastModified <41\x96 42> /Pages 2 0 R >>");
    for (const int32_t issue_level : {0, 1}) {
        SCOPED_TRACE(issue_level);
        auto doc = OpenDoc(SimpleFile(damaged), issue_level);
        Obj* root = doc->GetRoot();
        EXPECT_STREQ("Pages", root->FindObj(e_Pages)->FindObj(e_Type)->GetName());
        EXPECT_EQ("AB", Text(root->FindObj(e_LastModified)));
        if (issue_level != 0)
            EXPECT_TRUE(doc->GetIssueRecorder().HasIssue(e_issue_malformed_structure));
    }
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [] /Count 0 >>");
    // The unclosed string in /Rest makes the tolerant reading fail as well, and the error that
    // reaches the caller is still that of the strict reading.
    b.Add("<< /Broken <41\x96 42> /Rest (never closed >>");
    auto doc = OpenDoc(b.Build("/Root 1 0 R"));
    EXPECT_RAISES_MSG(doc->GetObj(3)->GetObj(), "Bad String");
}

TEST(DocImplTest, InputThatCannotSeekIsCopiedIntoMemory) {
    const std::string pdf = SimpleFile();
    // Made directly and without an owning SDFDoc. A PDF is read from its end and by offsets, so a
    // source that cannot seek must be held in memory first; that no repair took place shows the
    // table was reached in the normal way.
    auto doc = std::make_unique<DocImpl>(nullptr, MakeSource(pdf, 7), false, 0);
    EXPECT_FALSE(doc->IsRepaired());
    EXPECT_TRUE(doc->GetRoot()->FindObj(e_Pages)->IsDict());
}

TEST(DocImplTest, CatalogWithoutPagesIsRepairedWhenTheOpenerAsks) {
    const std::string pdf = SimpleFile("<< /Type /Catalog >>");
    // The last argument asks for the catalog to be tested. Without it, a catalog that has no
    // /Pages is accepted as it stands.
    EXPECT_FALSE(OpenDoc(pdf, 1, false)->IsRepaired());
    auto doc = OpenDoc(pdf, 1, true);
    EXPECT_TRUE(doc->IsRepaired());
    EXPECT_TRUE(doc->GetIssueRecorder().HasIssue(e_issue_malformed_structure));
    // The repair has no page tree to find a better catalog with, yet the document must still open
    // with a dictionary as its root.
    EXPECT_TRUE(doc->GetRoot()->IsDict());

    // The same bytes opened through the two public classes: SDFLinarDoc asks for the test of the
    // catalog, SDFDoc does not.
    SDFLinarDoc linar(MemoryInput(pdf));
    EXPECT_TRUE(linar.GetImpl()->IsRepaired());
    SDFDoc plain(MemoryInput(pdf));
    EXPECT_FALSE(plain.GetImpl()->IsRepaired());
}

// The direction of the filter is checked in the constructor, so no document comes into being
// around a filter that cannot be read from.
TEST(DocImplTest, OutputFilterIsRefused) {
    auto sink = std::make_unique<plx::Filters::MemoryFilter>(16, false);
    EXPECT_RAISES(DocImpl(nullptr, std::move(sink), false, 0), "stream->IsInputFilter()",
                  "The filter must be of the input type");
}

TEST(DocImplTest, SecurityOfEncryptedAndUnencryptedDocuments) {
    auto plain = OpenDoc(SimpleFile());
    // For a document that is not encrypted, both calls report success: true means that access is
    // granted, not that a handler exists.
    EXPECT_TRUE(plain->InitSecurityHandler());
    EXPECT_TRUE(plain->InitStdSecurityHandler(plx::UString()));

    // An /Encrypt that is no dictionary encrypts nothing.
    auto not_dict = OpenDoc(SimpleFile("<< /Type /Catalog /Pages 2 0 R >>", "/Encrypt 5"));
    EXPECT_TRUE(not_dict->InitSecurityHandler());
    EXPECT_EQ(nullptr, not_dict->GetSecurityHandlerInUse());

    // A standard /Encrypt without the password entries grants nothing; with check-root the
    // catalog of a refused document is not tested.
    auto encrypted = OpenDoc(
        SimpleFile("<< /Type /Catalog >>", "/Encrypt << /Filter /Standard /V 1 /R 2 >>"), 0, true);
    // This catalog lacks /Pages and would have led to a repair had it been tested.
    EXPECT_FALSE(encrypted->IsRepaired());
    EXPECT_FALSE(encrypted->InitSecurityHandler());
    EXPECT_FALSE(encrypted->InitStdSecurityHandler(plx::UString()));

    auto custom =
        OpenDoc(SimpleFile("<< /Type /Catalog /Pages 2 0 R >>", "/Encrypt << /Filter /Custom >>"));
    // Without a registered handler for the filter, this call raises rather than returning false,
    // so a caller can tell a wrong password from a scheme it does not support.
    EXPECT_RAISES(custom->InitStdSecurityHandler(plx::UString()), "filter == \"Standard\"",
                  "Not a standard security handler. The custom filter needs to be registered.");
}

// An emptied table is reported by an error from each lookup, not by a null pointer: the entry
// itself gives "Corrupt PDF", and the root has its own message.
TEST(DocImplTest, EmptyTableRaisesCorruptPdf) {
    auto doc = OpenDoc(SimpleFile());
    doc->GetXRef().Clear();
    EXPECT_RAISES(doc->GetObj(1), "!m_xref.empty()", "Corrupt PDF");
    EXPECT_RAISES(doc->GetRoot(), "root", "Doc root not found");
}

TEST(DocImplTest, ImportCopiesBetweenDocumentsKeepingCyclesAndSharing) {
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    // Page and parent refer to each other, and two font names share object 5, so a copy that did
    // not remember what it had done would loop or make the font twice.
    b.Add("<< /Type /Page /Parent 2 0 R /Contents 4 0 R "
          "/Resources << /Font << /F1 5 0 R /F2 5 0 R >> >> >>");
    b.AddStream("/Filter /ASCIIHexDecode", "48656C6C6F>");
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    auto source = OpenDoc(b.Build("/Root 1 0 R"));
    SDFDoc target;
    DocImpl& impl = *target.GetImpl();

    Indirect* page = impl.ImportObj(source->GetObj(3));
    EXPECT_EQ(&impl, page->GetDocBase());
    // Number 1 in the target is its information dictionary, so the imported page is the first to
    // get a new number.
    EXPECT_EQ(2u, page->GetObjNum());
    Obj* parent = page->FindObj(e_Parent);
    ASSERT_TRUE(parent && parent->IsIndirect());
    EXPECT_EQ(&impl, parent->GetDocBase());
    EXPECT_EQ(page, parent->FindObj(e_Kids)->GetAt(0));
    Obj* fonts = page->FindObj(e_Resources)->FindObj(e_Font);
    EXPECT_EQ(fonts->FindObj(Name("F1")), fonts->FindObj(Name("F2")));
    EXPECT_STREQ("Helvetica", fonts->FindObj(Name("F1"))->FindObj(e_BaseFont)->GetName());
    Obj* contents = page->FindObj(e_Contents);
    ASSERT_TRUE(contents->IsStream());
    EXPECT_STREQ("ASCIIHexDecode", contents->FindObj(e_Filter)->GetName());
    // The ten digits and the closing ">" are copied in their encoded form; decoding them gives the
    // five letters.
    EXPECT_EQ(11u, contents->GetRawStreamLength());
    auto decoded = contents->GetDecodedStream();
    EXPECT_EQ("Hello", std::string(AsText(ReadToEnd(*decoded))));
    // Page, parent, contents and font: four new objects; the catalog was not reached.
    EXPECT_EQ(6u, impl.AddObj(nullptr)->GetObjNum());
    // The source is untouched.
    EXPECT_EQ(source->GetObj(2), source->GetObj(3)->FindObj(e_Parent));

    EXPECT_RAISES_IN(impl.ImportObj(nullptr), "obj != NULL", "A NULL pointer can't be imported",
                     "plx::SDF::DocImpl::ImportObj");
}

TEST(DocImplTest, SharedResourcesAreCachedAndDeletedBeforeTheObjects) {
    int deletions = 0;
    bool obj_alive = false;
    // Declared outside the block so that it is still holding the resource when the document ends.
    SharedResourcePtr holder;
    {
        auto doc = OpenDoc(SimpleFile());
        Obj* pages = doc->GetObj(2);
        // The test does not delete the resource itself; after Insert, its life is governed by the
        // cache and the pointers.
        auto* resource = new DictResource(pages, deletions, obj_alive);
        ASSERT_TRUE(SharedResourceCache::Insert(holder, resource));
        SharedResourcePtr found;
        SharedResourceCache::Find(found, pages);
        EXPECT_EQ(resource, found.Get());
        EXPECT_EQ(1u, doc->GetSharedResourceCache()->Size());
        holder.Release();
        EXPECT_EQ(0, deletions); // the cache keeps it
        SharedResourceCache::Find(holder, pages);
        EXPECT_EQ(resource, holder.Get());
    }
    // The end of the document deletes the resource once, even though an outside pointer still held
    // it, and that pointer is emptied so that it does not dangle.
    EXPECT_EQ(1, deletions);
    EXPECT_TRUE(obj_alive);
    EXPECT_FALSE(holder); // emptied by the document's end
}

namespace {

// The hook is a plain function without any state of its own, so it has to leave its records in a
// variable at file level.
std::vector<std::string> g_renames;

void RecordRename(const plx::UString& old_name, const plx::UString& new_name) {
    g_renames.push_back(old_name.ToUtf8() + " -> " + new_name.ToUtf8());
}

} // namespace

TEST(DocImplTest, RenamingANamedDocumentCallsTheRenameHook) {
    // Clears what an earlier run of this test in the same process may have left.
    g_renames.clear();
    DocImpl::SetRenameHook(&RecordRename);
    {
        SDFDoc doc;
        DocImpl& impl = *doc.GetImpl();
        impl.SetFileName(plx::UString("old.pdf")); // a first name renames nothing
        impl.SetFileName(plx::UString("old.pdf")); // nor does the same name again
        impl.SetFileName(plx::UString("new.pdf"));
        EXPECT_EQ(plx::UString("new.pdf"), impl.GetFileName());
    }
    // The hook is set for the class and not for one document, so it has to be taken away again or
    // it would be called in later tests.
    DocImpl::SetRenameHook(nullptr);
    SDFDoc unhooked;
    unhooked.GetImpl()->SetFileName(plx::UString("a.pdf"));
    unhooked.GetImpl()->SetFileName(plx::UString("b.pdf"));
    // Of the five calls that set a name, one alone leaves a record: the change to another name
    // while the hook was set.
    EXPECT_EQ(std::vector<std::string>{"old.pdf -> new.pdf"}, g_renames);
}
