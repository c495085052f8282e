#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "Filters/Filter.h"
#include "PDF/ElementReader.h"
#include "PDF/ElementWalk.h"
#include "PDF/Image/Image.h"
#include "PDF/Image/Image2RGB.h"
#include "PDF/PDFDoc.h"
#include "PDF/Page.h"
#include "PDF/PageIterator.h"
#include "PDF/Quillo.h"
#include "PDF/Rect.h"
#include "PDF/Shading.h"
#include "PDF/Shading/ShadingImpl.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "SDF/Read/XRefTable.h"
#include "Support/Corpus.h"

namespace {

namespace fs = std::filesystem;

// Enough RGB rows to run every conversion well into its data; large images stop here.
constexpr uint64_t kImageMaxOutput = uint64_t(8) << 20;
// The largest manuals hold no images that the others do not show, and cost minutes.
constexpr uintmax_t kImageMaxFileSize = uintmax_t(20) << 20;
constexpr int kImageMaxFormDepth = 16;

struct ImageTally {
    int converted = 0;
    int raised = 0;
    uint64_t bytes = 0;
    void Print(const char* what) const {
        std::cout << what << ": " << converted << " converted, " << raised << " raised, " << bytes
                  << " bytes\n";
    }
};

// Reads the RGB rows of an image (up to kImageMaxOutput), counting the outcome.
void Convert(const plx::PDF::ImageBase& image, ImageTally& tally) {
    try {
        plx::PDF::Image2RGB rgb(image);
        uint64_t total = 0;
        while (size_t n = rgb.Size()) {
            rgb.Consume(n);
            total += n;
            if (total >= kImageMaxOutput) break;
        }
        ++tally.converted;
        tally.bytes += total;
    } catch (const plx::Common::Exception&) {
        ++tally.raised;
    }
}

class ImageCorpusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plx::Quillo::Initialize(); }
    static void TearDownTestSuite() { plx::Quillo::Terminate(); }
};

// Every image XObject and inline image of the sampled real PDFs converts to RGB rows or
// raises the library's exception, and every Coons or tensor patch mesh tessellates or
// raises; none crashes, hangs or runs away with memory (the sanitizers watch).
TEST_F(ImageCorpusTest, EveryImageConvertsAndEveryPatchMeshTessellatesOrRaisesCleanly) {
    std::string skip;
    const std::vector<plx::test::ManifestRow> rows = plx::test::SampleRowsOrSkip(skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_FALSE(rows.empty());
    ImageTally images, inline_images, meshes;
    uint64_t triangles = 0;
    for (const plx::test::ManifestRow& row : rows) {
        std::error_code ec;
        if (fs::file_size(row.path, ec) > kImageMaxFileSize || ec) continue;
        SCOPED_TRACE(row.file);
        std::unique_ptr<plx::PDF::PDFDoc> doc;
        try {
            doc = std::make_unique<plx::PDF::PDFDoc>(plx::UString(row.path));
            if (!doc->GetDocImpl().InitSecurityHandler() &&
                !doc->GetDocImpl().InitStdSecurityHandler(
                    plx::UString(plx::test::ManifestPassword(row))))
                continue;
        } catch (const plx::Common::Exception&) {
            continue; // not openable: the document layer's business
        }
        const size_t count = doc->GetDocImpl().GetXRef().Size();
        for (uint32_t num = 1; num < count; ++num) {
            plx::SDF::Obj* obj = nullptr;
            try {
                plx::SDF::Indirect* entry = doc->GetSDFDoc().GetObj(num);
                obj = entry ? entry->GetObj() : nullptr;
            } catch (const plx::Common::Exception&) {
                continue; // a damaged object: the object layer's business
            }
            if (!obj || !obj->IsStream()) continue;
            const plx::SDF::Obj* subtype = obj->FindObj(plx::SDF::Name("Subtype"));
            const plx::SDF::Obj* type = obj->FindObj(plx::SDF::Name("ShadingType"));
            if (subtype && subtype->IsName() && std::string(subtype->GetName()) == "Image") {
                Convert(plx::PDF::Image(obj), images);
            } else if (type && type->IsNumber() &&
                       (type->GetNumber() == 6 || type->GetNumber() == 7)) {
                try {
                    plx::PDF::Shading shading(obj);
                    std::vector<plx::PDF::Shd::GouraudMesh> out;
                    shading.GetImpl()->GetGouraudMeshes(out, plx::Common::Matrix2D(),
                                                        plx::PDF::Rect(-1e5, -1e5, 1e5, 1e5), 1,
                                                        true);
                    for (const auto& mesh : out) triangles += mesh.triangle_count;
                    ++meshes.converted;
                } catch (const plx::Common::Exception&) {
                    ++meshes.raised;
                }
            }
        }
        try {
            for (plx::PDF::PageIterator it = doc->PageBegin(); it != doc->PageEnd(); ++it) {
                try {
                    plx::PDF::ElementReader reader;
                    reader.Begin(*it);
                    plx::PDF::WalkElements(
                        reader,
                        [&](plx::PDF::Element& el, int) {
                            if (el.GetType() == plx::PDF::Element::e_inline_image)
                                Convert(el, inline_images);
                        },
                        kImageMaxFormDepth);
                    reader.End();
                } catch (const plx::Common::Exception&) {
                    // Pages that do not read are the content reader's business.
                }
            }
        } catch (const plx::Common::Exception&) {
            // A page tree that does not walk: the document layer's business.
        }
    }
    images.Print("image XObjects");
    inline_images.Print("inline images");
    meshes.Print("patch meshes");
    std::cout << triangles << " triangles\n";
    if (images.converted + images.raised == 0 && plx::test::IsCorpusPartRun())
        GTEST_SKIP() << "no image XObject in this part";
    EXPECT_GT(images.converted, 0);
}

} // namespace
