#include "Filters/AESDecryptFilter.h"

#include <cstring>
#include <span>

#include "Common/Exception.h"
#include "Filters/FilterReader.h"

namespace plx::Filters {
namespace {
constexpr size_t kBufSize = 1024;
constexpr size_t kBlock = 16;
} // namespace

AESDecryptFilter::AESDecryptFilter(std::unique_ptr<Filter> attached, const uint8_t* key,
                                   int key_length)
    : BufFilter(std::move(attached), kBufSize, true) {
    PLX_VERIFY(key_length == 16 || key_length == 32, "Unsupported AES key length %d", key_length);
    if (key_length == 16)
        Crypto::AESSetDecryptKey(std::span<const uint8_t, 16>(key, 16), m_schedule);
    else
        Crypto::AESSetDecryptKey(std::span<const uint8_t, 32>(key, 32), m_schedule);

    FilterReader reader(GetAttachedFilter());
    m_finished = reader.Read(m_chain, kBlock) < kBlock;
    reader.ReturnWindow();
}

const char* AESDecryptFilter::GetName() const {
    return "AESDecryptFilter";
}

void AESDecryptFilter::SetStreamLength(uint64_t n) {
    GetAttachedFilter()->SetStreamLength(n);
}

void AESDecryptFilter::Flush() {}

size_t AESDecryptFilter::Process() {
    if (m_finished) return 0;
    // The block held back last time (already decrypted) sits at the end of the buffer,
    // since a window that holds one back always fills the buffer.
    uint8_t* fill = mp_buf_begin;
    if (m_holding) {
        std::memcpy(mp_buf_begin, mp_buf_end - kBlock, kBlock);
        fill += kBlock;
    }
    const size_t room = size_t(mp_buf_end - fill);
    Filter* source = GetAttachedFilter();
    FilterReader reader(source);
    const size_t got = reader.Read(fill, room);
    reader.ReturnWindow();

    // Only whole blocks decrypt. A stretch that ends in part of one is the last of a damaged
    // stream (cut short, or read past its end): the part is dropped.
    const size_t whole = got - got % kBlock;
    Crypto::AESDecryptCBC(fill, fill, int32_t(whole), m_chain, m_schedule);
    const size_t window = size_t(fill - mp_buf_begin) + whole;

    if (got == room && source->Size() != 0) {
        m_holding = true;
        return window - kBlock;
    }
    m_finished = true;
    m_holding = false;
    return window - PadLength(window);
}

size_t AESDecryptFilter::PadLength(size_t window) const {
    if (window == 0) return 0;
    const uint8_t pad = mp_buf_begin[window - 1];
    if (pad > kBlock || pad > window) return 0;
    for (size_t k = window - pad; k < window; ++k)
        if (mp_buf_begin[k] != pad) return 0;
    return pad;
}

} // namespace plx::Filters
