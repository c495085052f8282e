// Opens arbitrary bytes as a document of the page layer (repairing it and its lost /Root
// when needed), runs the security set-up with the empty password and walks the page tree
// as the front end does: the page count, every page the iterator reaches with its boxes,
// rotation and size, and the iterator positioned at the last counted page.
//
// The document layer opens files by path, so the bytes are handed over as an anonymous
// in-memory file (MemFile): no disk file is written.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "PDF/PDFDoc.h"
#include "PDF/Page.h"
#include "PDF/PageIterator.h"
#include "PDF/Rect.h"
#include "SDF/DocImpl.h"
#include "fuzz/FuzzCommon.h"

namespace {

// Bounds the work on one input: a tree whose nodes share kids can hold billions of pages.
constexpr int32_t kMaxPages = 10000;

// Keeps the optimiser from dropping the answers.
volatile double g_sink;

void ReadPage(const plx::PDF::Page& page) {
    if (!page.IsValid()) return;
    double sum = 0;
    for (uint32_t kind = plx::PDF::Page::e_media; kind <= plx::PDF::Page::e_user_crop; ++kind) {
        const plx::PDF::Rect box = page.GetBox(kind);
        sum += box.x1 + box.y1 + box.x2 + box.y2;
    }
    sum += static_cast<int32_t>(page.GetRotation());
    sum += page.GetPageWidth() + page.GetPageHeight();
    g_sink = sum;
}

void WalkPages(plx::PDF::PDFDoc& doc) {
    const int32_t count = doc.GetPageCount();
    int32_t walked = 0;
    for (plx::PDF::PageIterator it = doc.PageBegin(), end = doc.PageEnd();
         it != end && walked < kMaxPages; ++it, ++walked) {
        try {
            ReadPage(it.Current());
        } catch (const plx::Common::Exception&) {
            // One page's damaged box ends nothing but that page.
        }
    }
    if (count > 0) {
        plx::PDF::PageIterator last = doc.GetPageIterator(static_cast<uint32_t>(count));
        if (!last.IsEnd()) ReadPage(last.Current());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > plx::fuzz::kMaxInputSize) return 0;
    plx::fuzz::InitOnce();
    plx::fuzz::WithPDFDoc(data, size, WalkPages);
    return 0;
}
