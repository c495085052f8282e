#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Filters/Filter.h"
#include "SDF/Dict.h"
#include "SDF/DocImpl.h"
#include "SDF/Indirect.h"
#include "SDF/Name.h"
#include "SDF/Number.h"
#include "SDF/Obj.h"
#include "SDF/SDFDoc.h"
#include "SDF/SDFLinarDoc.h"
#include "SDF/DocFixture.h"
#include "Support/DecodeAll.h"
#include "Support/PdfBuilder.h"
#include "Support/Raises.h"

using namespace plx::SDF;
using namespace plx::test;

namespace {

std::string SimpleFile(const std::string& catalog = "<< /Type /Catalog /Pages 2 0 R >>",
                       const std::string& trailer_extra = "") {
    PdfBuilder b;
    b.Add(catalog);
    b.Add("<< /Type /Pages /Kids [] /Count 0 >>");
    return b.Build("/Root 1 0 R " + trailer_extra);
}

std::string Text(Obj* obj) {
    return std::string(reinterpret_cast<const char*>(obj->GetBuffer()), obj->Size());
}

} // namespace

TEST(DocImplTest, NewDocumentHoldsTrailerAndInformation) {
    SDFDoc doc;
    DocImpl& impl = *doc.GetImpl();
    EXPECT_EQ(&doc, impl.GetSDFDoc());
    Indirect* head = impl.GetObj(0);
    EXPECT_TRUE(head->IsFree());
    EXPECT_EQ(65535u, head->GetSecondNum());
    Obj* info = impl.GetTrailer()->FindObj(e_Info);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(1u, info->GetObjNum());
    EXPECT_EQ("Kelvora Quillo, V6.60422", Text(info->FindObj(e_Producer)));
    EXPECT_EQ(Text(info->FindObj(e_ModDate)), Text(info->FindObj(e_CreationDate)));
    EXPECT_EQ(0, Text(info->FindObj(e_ModDate)).rfind("D:", 0));
    EXPECT_RAISES(impl.LoadObj(*impl.GetObj(1)), "m_obj_parser.get() != NULL",
                  "Document is not attached to a file");
}

TEST(DocImplTest, FreedNumbersAreReusedWithTheNextGeneration) {
    SDFDoc doc;
    DocImpl& impl = *doc.GetImpl();
    for (int i = 2; i <= 9; ++i)
        EXPECT_EQ(static_cast<uint32_t>(i), doc.CreateIndirectDict()->GetObjNum());
    impl.FreeObj(impl.GetObj(7));
    impl.FreeObj(impl.GetObj(9));
    EXPECT_EQ(9u, impl.GetObj(0)->GetOffset());
    EXPECT_EQ(7u, impl.GetObj(9)->GetOffset());
    EXPECT_TRUE(impl.GetObj(7)->IsFree());
    EXPECT_RAISES(impl.GetObj(7)->GetType(), "obj.IsFree() == false",
                  "Attempt to load a free object");

    Indirect* again = impl.AddObj(new Number(5));
    EXPECT_EQ(9u, again->GetObjNum());
    EXPECT_EQ(1u, again->GetSecondNum());
    Indirect* next = impl.AddObj(nullptr);
    EXPECT_EQ(7u, next->GetObjNum());
    EXPECT_EQ(10u, impl.AddObj(nullptr)->GetObjNum());
    EXPECT_TRUE(impl.IsModified());
}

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
    doc->GetObj(1)->GetType();
    doc->Swap(1, 2);
    EXPECT_STREQ("Pages", doc->GetObj(1)->FindObj(e_Type)->GetName());
    EXPECT_STREQ("Catalog", doc->GetObj(2)->FindObj(e_Type)->GetName());
    EXPECT_RAISES_MSG(doc->Swap(1, 0), "Swap operation failed.");

    Indirect* first = doc->GetObj(1);
    doc->SwapEntries(1, 2);
    EXPECT_EQ(first, doc->GetObj(2));
    EXPECT_EQ(2u, first->GetObjNum());
    EXPECT_TRUE(first->IsModified());
}

TEST(DocImplTest, InputThatCannotSeekIsCopiedIntoMemory) {
    const std::string pdf = SimpleFile();
    auto doc = std::make_unique<DocImpl>(nullptr, MakeSource(pdf, 7), false, 0);
    EXPECT_FALSE(doc->IsRepaired());
    EXPECT_TRUE(doc->GetRoot()->FindObj(e_Pages)->IsDict());
}

TEST(DocImplTest, CatalogWithoutPagesIsRepairedWhenTheOpenerAsks) {
    const std::string pdf = SimpleFile("<< /Type /Catalog >>");
    EXPECT_FALSE(OpenDoc(pdf, 1, false)->IsRepaired());
    auto doc = OpenDoc(pdf, 1, true);
    EXPECT_TRUE(doc->IsRepaired());
    EXPECT_TRUE(doc->GetIssueRecorder().HasIssue(11));
    EXPECT_TRUE(doc->GetRoot()->IsDict());

    SDFLinarDoc linar(MemoryInput(pdf));
    EXPECT_TRUE(linar.GetImpl()->IsRepaired());
    SDFDoc plain(MemoryInput(pdf));
    EXPECT_FALSE(plain.GetImpl()->IsRepaired());
}

TEST(DocImplTest, OutputFilterIsRefused) {
    auto sink = std::make_unique<plx::Filters::MemoryFilter>(16, false);
    EXPECT_RAISES(DocImpl(nullptr, std::move(sink), false, 0), "stream->IsInputFilter()",
                  "The filter must be of the input type");
}

TEST(DocImplTest, SecurityOfEncryptedAndUnencryptedDocuments) {
    auto plain = OpenDoc(SimpleFile());
    EXPECT_TRUE(plain->InitSecurityHandler());
    EXPECT_TRUE(plain->InitStdSecurityHandler(plx::UString()));

    // A present /Encrypt that is no dictionary never lets the document pass as unencrypted.
    auto not_dict = OpenDoc(SimpleFile("<< /Type /Catalog /Pages 2 0 R >>", "/Encrypt 5"));
    EXPECT_RAISES_MSG(not_dict->InitSecurityHandler(), "Encrypt must be a dict.");

    // A standard /Encrypt without the password entries grants nothing; with check-root the
    // catalog of a refused document is not tested.
    auto encrypted = OpenDoc(
        SimpleFile("<< /Type /Catalog >>", "/Encrypt << /Filter /Standard /V 1 /R 2 >>"), 0, true);
    EXPECT_FALSE(encrypted->IsRepaired());
    EXPECT_FALSE(encrypted->InitSecurityHandler());
    EXPECT_FALSE(encrypted->InitStdSecurityHandler(plx::UString()));

    auto custom =
        OpenDoc(SimpleFile("<< /Type /Catalog /Pages 2 0 R >>", "/Encrypt << /Filter /Custom >>"));
    EXPECT_RAISES(custom->InitStdSecurityHandler(plx::UString()), "filter == \"Standard\"",
                  "Not a standard security handler. The custom filter needs to be registered.");
}

TEST(DocImplTest, EmptyTableRaisesCorruptPdf) {
    auto doc = OpenDoc(SimpleFile());
    doc->GetXRef().Clear();
    EXPECT_RAISES(doc->GetObj(1), "!m_xref.empty()", "Corrupt PDF");
    EXPECT_RAISES(doc->GetRoot(), "root", "Doc root not found");
}
