#include "Codecs/JBIG2Decoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <jbig2.h>
}

namespace plx::Platform {

namespace {

// An allocator that refuses to go beyond kMaxMemory in all, so that a page whose header
// declares a huge size fails instead of taking the machine's memory.
struct CappedAllocator {
    Jbig2Allocator base; // first, so that the kit's pointer converts back
    size_t in_use = 0;
};

// Every block carries its size in front so that free and realloc can keep the account.
constexpr size_t kHeader = 16;

void* CappedAlloc(Jbig2Allocator* a, size_t size) {
    auto* self = reinterpret_cast<CappedAllocator*>(a);
    if (size > JBIG2Decoder::kMaxMemory - self->in_use) return nullptr;
    auto* p = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!p) return nullptr;
    std::memcpy(p, &size, sizeof size);
    self->in_use += size;
    return p + kHeader;
}

void CappedFree(Jbig2Allocator* a, void* ptr) {
    if (!ptr) return;
    auto* self = reinterpret_cast<CappedAllocator*>(a);
    auto* p = static_cast<unsigned char*>(ptr) - kHeader;
    size_t size;
    std::memcpy(&size, p, sizeof size);
    self->in_use -= size;
    std::free(p);
}

void* CappedRealloc(Jbig2Allocator* a, void* ptr, size_t size) {
    if (!ptr) return CappedAlloc(a, size);
    auto* self = reinterpret_cast<CappedAllocator*>(a);
    auto* p = static_cast<unsigned char*>(ptr) - kHeader;
    size_t old_size;
    std::memcpy(&old_size, p, sizeof old_size);
    if (size > old_size && size - old_size > JBIG2Decoder::kMaxMemory - self->in_use)
        return nullptr;
    auto* q = static_cast<unsigned char*>(std::realloc(p, size + kHeader));
    if (!q) return nullptr;
    std::memcpy(q, &size, sizeof size);
    self->in_use = self->in_use - old_size + size;
    return q + kHeader;
}

// Warnings and information are dropped; a fatal error marks the decode as failed.
void OnMessage(void* data, const char*, Jbig2Severity severity, uint32_t) {
    if (severity == JBIG2_SEVERITY_FATAL) *static_cast<bool*>(data) = true;
}

} // namespace

bool JBIG2Decoder::DecodePage(const uint8_t* data, size_t size, uint32_t height, size_t row_bytes,
                              uint8_t* out) {
    CappedAllocator allocator;
    allocator.base = {CappedAlloc, CappedFree, CappedRealloc};
    bool fatal = false;
    Jbig2Ctx* ctx =
        jbig2_ctx_new(&allocator.base, JBIG2_OPTIONS_EMBEDDED, nullptr, OnMessage, &fatal);
    if (!ctx) return false;
    bool ok = jbig2_data_in(ctx, data, size) >= 0 && !fatal;
    if (ok) {
        // Streams in PDF files often omit the end-of-page segment.
        jbig2_complete_page(ctx);
        Jbig2Image* image = jbig2_page_out(ctx);
        ok = image && !fatal;
        if (ok) {
            const size_t rows = std::min<size_t>(height, image->height);
            const size_t bytes =
                std::min<size_t>({row_bytes, image->stride, (size_t(image->width) + 7) / 8});
            for (size_t y = 0; y < rows; ++y)
                std::memcpy(out + y * row_bytes, image->data + y * image->stride, bytes);
        }
        if (image) jbig2_release_page(ctx, image);
    }
    jbig2_ctx_free(ctx);
    return ok;
}

} // namespace plx::Platform
