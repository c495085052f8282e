#include "Filters/AESEncryptFilter.h"

#include <cstring>
#include <span>

#include "Common/Exception.h"
#include "Filters/FilterReader.h"
#include "Platform/RandomBytes.h"

namespace plx::Filters {
namespace {
constexpr size_t kBufSize = 1024;
constexpr size_t kBlock = 16;
} // namespace

AESEncryptFilter::AESEncryptFilter(std::unique_ptr<Filter> attached, const uint8_t* key,
                                   int key_length)
    : BufFilter(std::move(attached), kBufSize, true) {
    PLX_VERIFY(key_length == 16 || key_length == 32, "Unsupported AES key length %d", key_length);
    if (key_length == 16)
        Crypto::AESSetEncryptKey(std::span<const uint8_t, 16>(key, 16), m_schedule);
    else
        Crypto::AESSetEncryptKey(std::span<const uint8_t, 32>(key, 32), m_schedule);
}

const char* AESEncryptFilter::GetName() const {
    return "AESEncryptFilter";
}

void AESEncryptFilter::SetStreamLength(uint64_t n) {
    GetAttachedFilter()->SetStreamLength(n);
}

void AESEncryptFilter::Flush() {}

size_t AESEncryptFilter::Process() {
    if (m_finished) return 0;
    uint8_t* fill = mp_buf_begin;
    // One block stays free for the pad bytes.
    size_t room = m_buf_size - kBlock;
    if (!m_vector_written) {
        // The vector must be unpredictable; a guessable one weakens CBC.
        PLX_VERIFY(Platform::GetRandomBytes(m_chain, kBlock),
                   "Unable to obtain random bytes for an initialisation vector");
        std::memcpy(fill, m_chain, kBlock);
        fill += kBlock;
        room -= kBlock;
        m_vector_written = true;
    }
    Filter* source = GetAttachedFilter();
    FilterReader reader(source);
    size_t plain = reader.Read(fill, room);
    reader.ReturnWindow();

    if (source->Size() == 0) {
        // Every earlier window held whole blocks, so this window's own count decides the
        // pad, whatever count the attached filter started from.
        m_finished = true;
        const size_t pad = kBlock - plain % kBlock;
        std::memset(fill + plain, int(pad), pad);
        plain += pad;
    }
    Crypto::AESEncryptCBC(fill, fill, int32_t(plain), m_chain, m_schedule);
    return size_t(fill - mp_buf_begin) + plain;
}

} // namespace plx::Filters
