/*
 * Turns a file key into a key for one object, and runs string bytes through RC4 or AES-CBC with a
 * key that the caller passes. The string functions replace the contents of the caller's vector and
 * keep no state between calls. AES output carries its initialisation vector in its first 16 bytes,
 * which is where decryption takes it from.
 */
#include "SDF/Security/ObjectCipher.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "Common/Crypto/AES.h"
#include "Common/Crypto/MD5.h"
#include "Common/Crypto/RC4.h"
#include "Common/Exception.h"
#include "Platform/RandomBytes.h"

namespace plx::SDF {
namespace {

void SetKey(const uint8_t* key, int32_t key_len, bool encrypt, Crypto::AESKeySchedule& ks) {
    // Must precede the spans below: a fixed-extent span assumes that the pointer has that many
    // bytes behind it.
    PLX_VERIFY_AS(key_len == 16 || key_len == 32, "key_length == 16 || key_length == 32",
                  "Unsupported AES key length %d", key_len);
    if (key_len == 16) {
        const std::span<const uint8_t, 16> k(key, 16);
        encrypt ? Crypto::AESSetEncryptKey(k, ks) : Crypto::AESSetDecryptKey(k, ks);
    } else {
        const std::span<const uint8_t, 32> k(key, 32);
        encrypt ? Crypto::AESSetEncryptKey(k, ks) : Crypto::AESSetDecryptKey(k, ks);
    }
}

} // namespace

int32_t MakeObjectKey(const uint8_t* file_key, int32_t n, uint32_t obj_num, uint16_t gen_num,
                      bool aes, uint8_t key_out[16]) {
    // The upper bound keeps the copy and the nine bytes that may follow inside the 25-byte buffer.
    n = std::clamp<int32_t>(n, 1, 16);
    uint8_t buf[16 + 5 + 4];
    std::memcpy(buf, file_key, static_cast<size_t>(n));
    int32_t len = n;
    buf[len++] = static_cast<uint8_t>(obj_num);
    buf[len++] = static_cast<uint8_t>(obj_num >> 8);
    buf[len++] = static_cast<uint8_t>(obj_num >> 16);
    buf[len++] = static_cast<uint8_t>(gen_num);
    buf[len++] = static_cast<uint8_t>(gen_num >> 8);
    if (aes) {
        static constexpr uint8_t kSalt[4] = {0x73, 0x41, 0x6C, 0x54};
        std::memcpy(buf + len, kSalt, 4);
        len += 4;
    }
    Crypto::MD5(buf, len, key_out);
    // MD5 fills all 16 bytes of key_out whatever is returned. A 5-byte file key gives 10 for RC4;
    // from 11 bytes up the result stays at 16.
    return aes ? 16 : std::min(n + 5, 16);
}

void RC4String(std::vector<uint8_t>& bytes, const uint8_t* key, int32_t key_len) {
    if (bytes.empty()) return;
    Crypto::RC4State state;
    state.i = 0;
    state.j = 0;
    Crypto::RC4SetKey(state, key, key_len);
    Crypto::RC4Crypt(state, bytes.data(), bytes.data(), bytes.size());
}

void AESEncryptString(std::vector<uint8_t>& bytes, const uint8_t* key, int32_t key_len) {
    Crypto::AESKeySchedule ks;
    SetKey(key, key_len, true, ks);
    // Ranges from 1 to 16, never 0, so the last byte always holds a pad length: 20 bytes get 12
    // more, 32 bytes get a whole block of 16.
    const size_t pad = 16 - bytes.size() % 16;
    std::vector<uint8_t> out(16 + bytes.size() + pad);
    PLX_VERIFY(Platform::GetRandomBytes(out.data(), 16), "Unable to generate random bytes");
    uint8_t chain[16];
    std::memcpy(chain, out.data(), 16);
    std::copy(bytes.begin(), bytes.end(), out.begin() + 16);
    std::fill(out.begin() + 16 + static_cast<std::ptrdiff_t>(bytes.size()), out.end(),
              static_cast<uint8_t>(pad));
    Crypto::AESEncryptCBC(out.data() + 16, out.data() + 16, static_cast<int32_t>(out.size() - 16),
                          chain, ks);
    // Swapped in last, so a failure above leaves the caller's bytes as they were.
    bytes.swap(out);
}

void AESDecryptString(std::vector<uint8_t>& bytes, const uint8_t* key, int32_t key_len) {
    // 32 is the least that encryption produces: the vector plus one block. This test comes before
    // the key check, so such data returns even with an unsupported key length.
    if (bytes.size() < 32 || bytes.size() % 16 != 0) return;
    Crypto::AESKeySchedule ks;
    SetKey(key, key_len, false, ks);
    uint8_t chain[16];
    std::memcpy(chain, bytes.data(), 16);
    const size_t len = bytes.size() - 16;
    std::vector<uint8_t> out(len);
    Crypto::AESDecryptCBC(bytes.data() + 16, out.data(), static_cast<int32_t>(len), chain, ks);
    const uint8_t pad = out[len - 1];
    // Only the last byte is consulted: 32 decrypted bytes ending in 12 shrink to 20, while an
    // ending of 0 or 17 keeps all 32.
    if (pad >= 1 && pad <= 16 && pad <= len) out.resize(len - pad);
    bytes.swap(out);
}

} // namespace plx::SDF
