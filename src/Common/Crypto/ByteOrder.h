#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace plx::Crypto {

// Words of the block ciphers and hashes in a fixed byte order, independent of the host's:
// big-endian for AES and SHA-2 (Word is uint32_t or uint64_t), little-endian for MD5. A
// copy and a byte swap, which compile to one load or store.
template <class Word>
inline Word ByteSwap(Word v) {
    static_assert(std::is_same_v<Word, uint32_t> || std::is_same_v<Word, uint64_t>);
    if constexpr (sizeof(Word) == 4)
        return __builtin_bswap32(v);
    else
        return __builtin_bswap64(v);
}

template <class Word, std::endian kOrder>
inline Word LoadWord(const uint8_t* p) {
    Word v;
    std::memcpy(&v, p, sizeof v);
    return std::endian::native == kOrder ? v : ByteSwap(v);
}

template <class Word, std::endian kOrder>
inline void StoreWord(Word v, uint8_t* p) {
    if constexpr (std::endian::native != kOrder) v = ByteSwap(v);
    std::memcpy(p, &v, sizeof v);
}

template <class Word>
inline Word LoadBE(const uint8_t* p) {
    return LoadWord<Word, std::endian::big>(p);
}
template <class Word>
inline void StoreBE(Word v, uint8_t* p) {
    StoreWord<Word, std::endian::big>(v, p);
}
template <class Word>
inline Word LoadLE(const uint8_t* p) {
    return LoadWord<Word, std::endian::little>(p);
}
template <class Word>
inline void StoreLE(Word v, uint8_t* p) {
    StoreWord<Word, std::endian::little>(v, p);
}

} // namespace plx::Crypto
