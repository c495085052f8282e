/*
 * Pulls windows from the attached filter and places their RC4 result in this filter's own buffer.
 * m_rc4 carries the key stream from piece to piece, so the bytes have to pass through once and in
 * order.
 */
#include "Filters/CryptoFilter.h"

#include <algorithm>

namespace plx::Filters {
namespace {
constexpr size_t kBufSize = 1024;
} // namespace

CryptoFilter::CryptoFilter(std::unique_ptr<Filter> attached, const uint8_t* key, int key_length)
    : BufFilter(std::move(attached), kBufSize, true) {
    Crypto::RC4SetKey(m_rc4, key, key_length);
}

const char* CryptoFilter::GetName() const {
    return "CryptoFilter";
}

void CryptoFilter::SetStreamLength(uint64_t n) {
    GetAttachedFilter()->SetStreamLength(n);
}

void CryptoFilter::Flush() {}

size_t CryptoFilter::Process() {
    Filter* source = GetAttachedFilter();
    size_t placed = 0;
    // A short source window does not end the refill; only an empty one does.
    while (placed < m_buf_size) {
        const size_t available = source->Size();
        if (available == 0) break;
        const size_t take = std::min(available, m_buf_size - placed);
        Crypto::RC4Crypt(m_rc4, source->Begin(), mp_buf_begin + placed, take);
        source->Consume(take);
        placed += take;
    }
    return placed;
}

} // namespace plx::Filters
