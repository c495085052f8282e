#include "SDF/Write/JBIG2BatchCompress.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "Filters/FilterReader.h"
#include "Codecs/BiLevelImage.h"
#include "Codecs/JBIG2Encoder.h"
#include "SDF/Objects/DictIterator.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/FileStream.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Write/JBIG2Queue.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"

namespace plx::SDF {

namespace {

// The largest image taken, in bytes of one-bit rows.
constexpr uint64_t kMaxImageBytes = uint64_t(1) << 28;

bool IsNamed(const Obj* obj, const char* name) {
    return obj && obj->IsName() && std::strcmp(obj->GetName(), name) == 0;
}

// Whether the image has one-bit samples of one component: a mask, or one bit per
// component in a gray, indexed or single-colorant space.
bool IsBiLevel(const Obj& image) {
    const Obj* mask = image.FindObj(Name(e_ImageMask));
    if (mask && mask->IsBool() && mask->GetBool()) return true;
    const Obj* bpc = image.FindObj(Name(e_BitsPerComponent));
    if (!bpc || !bpc->IsNumber() || bpc->GetNumber() != 1) return false;
    const Obj* cs = image.FindObj(Name(e_ColorSpace));
    if (cs && cs->IsArray() && cs->Size() > 0) cs = cs->GetAt(0);
    return IsNamed(cs, "DeviceGray") || IsNamed(cs, "CalGray") || IsNamed(cs, "Indexed") ||
           IsNamed(cs, "Separation") || IsNamed(cs, "G") || IsNamed(cs, "I");
}

// The size of a bi-level image; false for anything else, or an image too large.
bool ImageSize(const Obj& image, uint32_t& width, uint32_t& height) {
    if (!image.IsStream() || !IsBiLevel(image)) return false;
    const Obj* w = image.FindObj(Name(e_Width));
    const Obj* h = image.FindObj(Name(e_Height));
    if (!w || !h || !w->IsNumber() || !h->IsNumber()) return false;
    const int32_t iw = ToInt32(w->GetNumber());
    const int32_t ih = ToInt32(h->GetNumber());
    if (iw <= 0 || ih <= 0) return false;
    width = static_cast<uint32_t>(iw);
    height = static_cast<uint32_t>(ih);
    return (uint64_t(width) + 7) / 8 * height <= kMaxImageBytes;
}

// The image as a one-bit image, 1 for black: the samples row by row (0 is black in PDF),
// inverted, rows that the data does not reach all black.
Platform::BiLevelImage ReadImage(Obj& image, uint32_t width, uint32_t height) {
    Platform::BiLevelImage out{width, height, {}};
    const size_t row_bytes = out.RowBytes();
    try {
        out.rows.assign(row_bytes * height, 0);
    } catch (const std::bad_alloc&) {
        PLX_RAISE("Cannot allocate the image");
    }
    std::unique_ptr<Filters::Filter> samples = image.GetDecodedStream();
    Filters::FilterReader reader(samples.get());
    for (uint32_t y = 0; y < height; ++y) reader.Read(out.rows.data() + y * row_bytes, row_bytes);
    reader.ReturnWindow();
    for (uint8_t& b : out.rows) b = static_cast<uint8_t>(~b);
    return out;
}

// Puts the JBIG2 form of `image` (page `index` of `encoder`) in its place, and keeps its
// registered alternative instead when that is smaller.
void ReplaceImage(DocImpl& doc, Indirect* image, Platform::JBIG2Encoder& encoder, size_t index,
                  Indirect* globals, const std::map<uint32_t, uint32_t>& alternatives) {
    const std::vector<uint8_t> page = encoder.ProducePage(index);
    Indirect* stream = FileStream::CreateIndirect(doc, page.data(), page.size(), nullptr);
    for (DictIterator it = image->DictBegin(); it != image->DictEnd(); ++it) {
        stream->Put(*it.Key(), it.Value()->Clone());
    }
    stream->PutNumber(e_Length, static_cast<double>(page.size()));
    stream->PutName(e_Filter, e_JBIG2Decode);
    stream->Erase(Name(e_DecodeParms));
    if (globals) stream->PutDict(e_DecodeParms)->Put(Name(e_JBIG2Globals), globals);
    const uint32_t num = image->GetObjNum();
    doc.Swap(num, stream->GetObjNum());
    doc.FreeObj(stream);

    auto alt = alternatives.find(num);
    if (alt == alternatives.end()) return;
    Indirect* other = doc.GetObj(alt->second);
    if (!other || other->IsFree() || alt->second == num) return;
    if (other->GetRawStreamLength() < doc.GetObj(num)->GetRawStreamLength()) {
        doc.Swap(num, alt->second);
    }
    doc.FreeObj(other);
}

} // namespace

void JBIG2BatchCompress(DocImpl& doc) {
    JBIG2Queue& queue = doc.GetJBIG2Queue();
    const size_t batch_size = static_cast<size_t>(std::max<int32_t>(1, queue.batch_size));
    size_t next = 0;
    bool stopped = false;
    while (next < queue.images.size() && !stopped) {
        Platform::JBIG2Encoder encoder;
        std::vector<Indirect*> batch;
        try {
            while (next < queue.images.size() && batch.size() < batch_size) {
                Indirect* image = queue.images[next++];
                uint32_t width = 0;
                uint32_t height = 0;
                if (!image || image->IsFree() || !ImageSize(*image, width, height)) continue;
                encoder.AddPage(ReadImage(*image, width, height));
                batch.push_back(image);
            }
        } catch (const Common::Exception&) {
            // An image that cannot be read ends the compression: the images not yet
            // replaced stay as they are.
            stopped = true;
            break;
        }
        Indirect* globals = nullptr;
        const std::vector<uint8_t> shared = encoder.PagesComplete();
        if (!shared.empty()) {
            try {
                globals = FileStream::CreateIndirect(doc, shared.data(), shared.size(), nullptr);
            } catch (const Common::Exception&) {
                // Pages that need shared data they cannot refer to are left as they are.
                continue;
            }
        }
        for (size_t i = 0; i < batch.size(); ++i) {
            try {
                ReplaceImage(doc, batch[i], encoder, i, globals, queue.alternatives);
            } catch (const Common::Exception&) {
                // This image stays as it is; the others of the batch go on.
            }
        }
    }
    queue.images.clear();
    queue.alternatives.clear();
}

} // namespace plx::SDF
