#include "Filters/LZMADecode.h"

#include <LzmaDec.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "Common/BasicAllocator.h"
#include "Common/Exception.h"

namespace plx::Filters {

namespace {

void* SdkAlloc(void* /*self*/, size_t size) {
    return size == 0 ? nullptr : Mallocator::Instance().Malloc(size);
}

void SdkFree(void* /*self*/, void* address) {
    Mallocator::Instance().Free(address);
}

} // namespace

struct LZMADecode::Decoder {
    CLzmaDec state;
    uint8_t props[LZMA_PROPS_SIZE];
    ISzAlloc alloc;
};

LZMADecode::LZMADecode(std::unique_ptr<Filter> attached)
    : BufFilter(std::move(attached), kBufferSize, true) {}

LZMADecode::~LZMADecode() {
    if (mp_decoder) LzmaDec_Free(&mp_decoder->state, &mp_decoder->alloc);
}

void LZMADecode::CreateDecoder() {
    // The properties normally sit in the first window; a source that delivers smaller
    // pieces is read on until five bytes are held.
    Filter* src = GetAttachedFilter();
    uint8_t props[LZMA_PROPS_SIZE];
    size_t held = 0;
    while (held < LZMA_PROPS_SIZE) {
        const size_t avail = src->Size();
        PLX_VERIFY_AS(avail != 0, "avail >= 5", "Not enough data to get lzma properties");
        const size_t n = std::min(avail, LZMA_PROPS_SIZE - held);
        std::memcpy(props + held, src->Begin(), n);
        src->Consume(n);
        held += n;
    }
    auto decoder = std::make_unique<Decoder>();
    LzmaDec_Construct(&decoder->state);
    decoder->alloc = ISzAlloc{&SdkAlloc, &SdkFree};
    std::memcpy(decoder->props, props, LZMA_PROPS_SIZE);
    // A match can reach back at most as far as the bytes produced so far, so a smaller
    // dictionary decodes every stream whose output fits in it; longer reaches fail the
    // decoder's distance check and raise below.
    const uint32_t dict_size = uint32_t(props[1]) | uint32_t(props[2]) << 8 |
                               uint32_t(props[3]) << 16 | uint32_t(props[4]) << 24;
    const uint32_t capped = std::min(dict_size, kMaxDictionarySize);
    for (int i = 0; i < 4; ++i) decoder->props[1 + i] = static_cast<uint8_t>(capped >> (8 * i));
    const SRes res =
        LzmaDec_Allocate(&decoder->state, decoder->props, LZMA_PROPS_SIZE, &decoder->alloc);
    PLX_VERIFY_AS(res == SZ_OK, "res == SZ_OK", "error in lzma decoding process");
    LzmaDec_Init(&decoder->state);
    mp_decoder = std::move(decoder);
}

size_t LZMADecode::Process() {
    if (!mp_decoder) CreateDecoder();
    Filter* src = GetAttachedFilter();
    size_t produced = 0;
    for (;;) {
        const size_t avail = src->Size();
        const uint8_t* in = src->Begin();
        SizeT out_len = m_buf_size - produced;
        SizeT in_len = avail;
        ELzmaStatus status;
        const SRes res = LzmaDec_DecodeToBuf(&mp_decoder->state, mp_buf_begin + produced, &out_len,
                                             in, &in_len, LZMA_FINISH_ANY, &status);
        PLX_VERIFY_AS(res == SZ_OK, "res == SZ_OK", "error in lzma decoding process");
        src->Consume(in_len);
        produced += out_len;
        // A window that ends inside a symbol is taken into the decoder without output;
        // only a call that takes no input at all means that the data has ended.
        if (produced != 0 || in_len == 0) return produced;
    }
}

} // namespace plx::Filters
