// The signatures a save fills in are those it wrote: the positions of an earlier save are
// never written into a later file.
#include "SDF/Security/SigDictTracker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SDF/DocFixture.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/Objects/Str.h"
#include "SDF/SDFDoc.h"
#include "SDF/Security/DigestHandler.h"
#include "Support/PdfBuilder.h"

namespace plx::SDF {
namespace {

std::string Save(SDFDoc& doc, uint32_t flags) {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    doc.Save(&bytes, &size, flags, nullptr, "%PDF-1.7");
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

// A save that removes the signature dictionary (nothing refers to it) after a save that
// wrote it: the later file, larger than the first, holds no value at the first file's
// /Contents position, and its handler is not asked for one.
TEST(SigDictTrackerTest, SignatureASaveDoesNotWriteGetsNothingOfAnEarlierSave) {
    plx::test::PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    b.Add("<< /Title (Hello) >>");
    b.Add("<< /Type /Sig /Name (Signer) /Contents <00> >>");
    SDFDoc doc(plx::test::MemoryInput(b.Build("/Root 1 0 R /Info 4 0 R")));
    auto handler = std::make_unique<plx::test::DigestHandler>();
    const plx::test::DigestHandler& device = *handler;
    SigDictTracker& tracker = doc.GetImpl()->GetSigDictTracker();
    tracker.AddHandler(1, std::move(handler));
    tracker.AddSignature(doc.GetObj(5), 1);

    const std::string signed_file = Save(doc, SDFDoc::e_no_object_streams);
    ASSERT_NE(std::string::npos, signed_file.find("/ByteRange [0 "));
    const int values = device.Values();
    // Room enough that the first file's /Contents lies inside this string.
    const std::string filler(2 * signed_file.size(), 'x');
    doc.GetObj(4)->Put(Name("Subject"), new Str(filler.c_str()));
    const std::string saved =
        Save(doc, SDFDoc::e_no_object_streams | SDFDoc::e_remove_unreferenced);
    EXPECT_EQ(std::string::npos, saved.find("/Sig"));
    EXPECT_EQ(values, device.Values());
    auto reread = std::make_unique<SDFDoc>(plx::test::MemoryInput(saved));
    EXPECT_FALSE(reread->GetImpl()->IsRepaired());
    const Obj* subject = reread->GetObj(4)->FindObj(Name("Subject"));
    ASSERT_TRUE(subject);
    EXPECT_EQ(filler,
              std::string(reinterpret_cast<const char*>(subject->GetBuffer()), subject->Size()));
}

} // namespace
} // namespace plx::SDF
