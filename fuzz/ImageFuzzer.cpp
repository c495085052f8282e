// Opens arbitrary bytes as a PDF document and converts every image XObject of it to RGB
// rows and to a bitmap, and tessellates every Coons or tensor patch mesh into triangles
// (with fold resolution), so that the fuzzer explores image dictionaries, sample data,
// colour spaces, Decode arrays and patch streams together.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Common/Exception.h"
#include "Filters/ExtBufInputFilter.h"
#include "PDF/Image/Image.h"
#include "PDF/Image/Image2RGB.h"
#include "PDF/Image/ImageConv.h"
#include "PDF/Rect.h"
#include "PDF/Shading.h"
#include "PDF/Shading/ShadingImpl.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "fuzz/FuzzCommon.h"

namespace {

// RGB bytes read from one image; the rest of a large image adds nothing.
constexpr uint64_t kMaxRGBBytes = uint64_t(4) << 20;

void UseImage(plx::SDF::Obj* obj) {
    const plx::PDF::Image image(obj);
    try {
        plx::PDF::Image2RGB rgb(image);
        uint64_t total = 0;
        while (size_t n = rgb.Size()) {
            rgb.Consume(n);
            if ((total += n) >= kMaxRGBBytes) break;
        }
    } catch (const plx::Common::Exception&) {
    }
    try {
        // Bitmaps are whole images: only small ones.
        if (uint64_t(image.GetImageWidth()) * uint64_t(image.GetImageHeight()) <= (1u << 20))
            plx::PDF::image_conv::CreateBitmap(image);
    } catch (const plx::Common::Exception&) {
    }
}

void UseShading(plx::SDF::Obj* obj) {
    try {
        plx::PDF::Shading shading(obj);
        std::vector<plx::PDF::Shd::GouraudMesh> meshes;
        shading.GetImpl()->GetGouraudMeshes(meshes, plx::Common::Matrix2D(2, 0, 0, 2, 0, 0),
                                            plx::PDF::Rect(0, 0, 1000, 1000), 1, true);
    } catch (const plx::Common::Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > plx::fuzz::kMaxInputSize) return 0;
    plx::fuzz::StartLibraryOnce();
    try {
        plx::SDF::SDFDoc doc(std::make_unique<plx::Filters::ExtBufInputFilter>(data, size), true);
        plx::SDF::DocImpl& impl = *doc.GetImpl();
        impl.InitSecurityHandler();
        const uint32_t count = static_cast<uint32_t>(
            std::min<size_t>(impl.GetXRef().Size(), plx::fuzz::kMaxObjects));
        for (uint32_t num = 1; num < count; ++num) {
            plx::SDF::Obj* obj = nullptr;
            try {
                plx::SDF::Indirect* entry = doc.GetObj(num);
                obj = entry && !entry->IsFree() ? entry->GetObj() : nullptr;
                if (!obj || !obj->IsStream()) continue;
                const plx::SDF::Obj* subtype = obj->FindObj(plx::SDF::e_Subtype);
                const plx::SDF::Obj* type = obj->FindObj(plx::SDF::Name("ShadingType"));
                if (subtype && subtype->IsName(plx::SDF::e_Image))
                    UseImage(obj);
                else if (type && type->IsNumber() &&
                         (type->GetNumber() == 6 || type->GetNumber() == 7))
                    UseShading(obj);
            } catch (const plx::Common::Exception&) {
            }
        }
    } catch (const plx::Common::Exception&) {
    }
    return 0;
}
