/*
 * Derives the file key from a password and checks passwords against the stored /O and /U values.
 * Revisions 2 to 4 rest on MD5 and RC4: the owner check decrypts /O into the padded user password
 * and hands that to the user check, which rebuilds /U and yields the file key on the way.
 * Revisions 5 and 6 hash the password with a stored salt and, on a match, unwrap the file key from
 * /OE or /UE with AES-256. The methods here are const or static, so the dictionary values and the
 * file ID must be in the members before a check runs.
 */
#include "SDF/Security/StdSecurityHandler.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "Common/Crypto/AES.h"
#include "Common/Crypto/MD5.h"
#include "Common/Crypto/RC4.h"
#include "Common/Crypto/SHA256.h"
#include "Common/Crypto/SHA512.h"

namespace plx::SDF {
namespace {

constexpr uint8_t kPad[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                              0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                              0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// Key lengths of revisions 2 to 4 index a 16-byte MD5 digest.
int32_t ClampKeyLength(int32_t n) {
    return std::clamp<int32_t>(n, 1, 16);
}

// RC4 in place. The state is set up afresh on each call, so the key stream restarts, and a second
// call with the same key undoes the first.
void RC4Pass(const uint8_t* key, int32_t len, uint8_t* data, size_t size) {
    Crypto::RC4State state;
    state.i = 0;
    state.j = 0;
    Crypto::RC4SetKey(state, key, len);
    Crypto::RC4Crypt(state, data, data, size);
}

// Twenty RC4 passes with the key XORed with 19 down to 0 (each pass XORs a key stream,
// so their order does not matter).
void RC4Passes(const uint8_t* key, int32_t n, uint8_t* data, size_t size) {
    // Holds the longest key allowed, so callers must clamp n to 16 first.
    uint8_t k[16];
    for (int i = 19; i >= 0; --i) {
        for (int32_t b = 0; b < n; ++b) k[b] = static_cast<uint8_t>(key[b] ^ i);
        RC4Pass(k, n, data, size);
    }
}

void AES256DecryptNoIV(const uint8_t key[32], const uint8_t* in, uint8_t* out, int32_t len) {
    Crypto::AESKeySchedule ks;
    Crypto::AESSetDecryptKey(std::span<const uint8_t, 32>(key, 32), ks);
    // The wrapped file key is stored without an IV, so the CBC chain starts from zeros, as it does
    // when saving.
    uint8_t chain[16] = {};
    Crypto::AESDecryptCBC(in, out, len, chain, ks);
}

} // namespace

// A 5-byte password is followed by the first 27 padding bytes; an empty one becomes the whole
// padding string. Input of 32 bytes comes out unchanged, which lets the owner check pass an
// already padded password back in.
void StdSecurityHandler::PadPassword(const std::vector<uint8_t>& pw, uint8_t out[32]) {
    const size_t n = std::min<size_t>(pw.size(), 32);
    if (n) std::memcpy(out, pw.data(), n);
    std::memcpy(out + n, kPad, 32 - n);
}

void StdSecurityHandler::ComputeEncryptionKey(const std::vector<uint8_t>& password,
                                              int32_t revision, int32_t n, uint8_t* key_out) const {
    n = ClampKeyLength(n);
    // Layout: padded password (0 to 31), /O (32 to 63), /P (64 to 67), file ID from 68, then room
    // for the four metadata bytes, which are hashed only when len counts them.
    std::vector<uint8_t> buf(32 + 32 + 4 + m_file_id.size() + 4);
    PadPassword(password, buf.data());
    std::memcpy(buf.data() + 32, m_o.data(), 32);
    const auto p = static_cast<uint32_t>(m_permissions);
    // Low byte first whatever the host's byte order: -4 is 0xFFFFFFFC and gives FC FF FF FF.
    for (int i = 0; i < 4; ++i) buf[64 + i] = static_cast<uint8_t>(p >> (8 * i));
    std::copy(m_file_id.begin(), m_file_id.end(), buf.begin() + 68);
    size_t len = 68 + m_file_id.size();
    if (revision >= 4 && !m_encrypt_metadata) {
        std::fill_n(buf.begin() + static_cast<std::ptrdiff_t>(len), 4, 0xFF);
        len += 4;
    }
    uint8_t digest[16];
    Crypto::MD5(buf.data(), static_cast<int32_t>(len), digest);
    // Only the first n bytes are fed back each time, so the key length changes the whole digest
    // and not just where it is cut. With n = 5, each round hashes 5 bytes.
    if (revision >= 3)
        for (int i = 0; i < 50; ++i) Crypto::MD5(digest, n, digest);
    std::memcpy(key_out, digest, 16);
}

void StdSecurityHandler::ComputeUserHash(const std::vector<uint8_t>& password, int32_t revision,
                                         int32_t n, uint8_t* key_out, uint8_t u_out[32]) const {
    n = ClampKeyLength(n);
    ComputeEncryptionKey(password, revision, n, key_out);
    if (revision == 2) {
        std::memcpy(u_out, kPad, 32);
        RC4Pass(key_out, n, u_out, 32);
        return;
    }
    // From revision 3 on, /U is the MD5 of the padding and the file ID, encrypted with the file
    // key. Only 16 bytes carry meaning; the rest are zeroed before the RC4 passes to fill the
    // 32-byte string.
    std::vector<uint8_t> buf(kPad, kPad + 32);
    buf.insert(buf.end(), m_file_id.begin(), m_file_id.end());
    Crypto::MD5(buf.data(), static_cast<int32_t>(buf.size()), u_out);
    std::memset(u_out + 16, 0, 16);
    RC4Passes(key_out, n, u_out, 32);
}

void StdSecurityHandler::ComputeOwnerHash(const std::vector<uint8_t>& owner_password,
                                          int32_t revision, int32_t n, const uint8_t in[32],
                                          uint8_t out[32]) {
    n = ClampKeyLength(n);
    uint8_t padded[32];
    PadPassword(owner_password, padded);
    uint8_t k[16];
    Crypto::MD5(padded, 32, k);
    // Works on a copy in `out`, and memmove allows `in` and `out` to be the same buffer.
    std::memmove(out, in, 32);
    if (revision == 2) {
        RC4Pass(k, n, out, 32);
        return;
    }
    // Unlike the file key, this hashes all 16 bytes in each round, whatever n is.
    for (int i = 0; i < 50; ++i) Crypto::MD5(k, 16, k);
    RC4Passes(k, n, out, 32);
}

bool StdSecurityHandler::AuthenticateUserPassword(const std::vector<uint8_t>& password,
                                                  int32_t revision, int32_t n,
                                                  uint8_t* key_out) const {
    // For these revisions the owner password passes this check too, since the owner test runs
    // first.
    if (revision == 5 || revision == 6)
        return AuthenticateR6(true, password, key_out, revision == 6);
    if (revision < 2 || revision > 4) return false;
    uint8_t u[32];
    // key_out is written before the comparison, so its content counts only when the result is
    // true.
    ComputeUserHash(password, revision, n, key_out, u);
    // From revision 3 on, the last 16 bytes of a stored /U are arbitrary filler, so comparing them
    // would reject correct passwords.
    return std::memcmp(u, m_u.data(), revision == 2 ? 32 : 16) == 0;
}

bool StdSecurityHandler::AuthenticateOwnerPassword(const std::vector<uint8_t>& password,
                                                   int32_t revision, int32_t n, uint8_t* key_out,
                                                   std::vector<uint8_t>* user_found) const {
    if (revision == 5 || revision == 6)
        return AuthenticateR6(false, password, key_out, revision == 6);
    if (revision < 2 || revision > 4) return false;
    uint8_t t[32];
    // RC4 is its own inverse, so the call that makes /O from the padded user password also
    // recovers it. A wrong owner password gives 32 meaningless bytes, which the user check then
    // rejects.
    ComputeOwnerHash(password, revision, n, m_o.data(), t);
    const std::vector<uint8_t> user(t, t + 32);
    if (!AuthenticateUserPassword(user, revision, n, key_out)) return false;
    if (user_found) {
        if (std::memcmp(t, kPad, 32) == 0)
            user_found->clear();
        else
            *user_found = user;
    }
    return true;
}

bool StdSecurityHandler::AuthenticateR6(bool user_fallback, const std::vector<uint8_t>& password,
                                        uint8_t key_out[32], bool revision6) const {
    const size_t len = std::min(password.size(), kMaxR6Password);
    const uint8_t* pw = password.data();
    uint8_t hash[32];
    // /O and /U share one layout: hash in bytes 0 to 31, validation salt in 32 to 39, key salt in
    // 40 to 47. The owner hashes also take in all 48 bytes of /U, tying /O to that exact value.
    ComputeHashR6(pw, len, m_o.data() + 32, m_u.data(), revision6, hash);
    if (m_has_oe && std::memcmp(hash, m_o.data(), 32) == 0) {
        // The second salt gives a different hash, so the value stored for checking does not reveal
        // the key that unwraps /OE.
        ComputeHashR6(pw, len, m_o.data() + 40, m_u.data(), revision6, hash);
        AES256DecryptNoIV(hash, m_oe.data(), key_out, 32);
        return true;
    }
    if (!user_fallback || !m_has_ue) return false;
    ComputeHashR6(pw, len, m_u.data() + 32, nullptr, revision6, hash);
    if (std::memcmp(hash, m_u.data(), 32) != 0) return false;
    ComputeHashR6(pw, len, m_u.data() + 40, nullptr, revision6, hash);
    AES256DecryptNoIV(hash, m_ue.data(), key_out, 32);
    return true;
}

void StdSecurityHandler::ComputeHashR6(const uint8_t* password, size_t password_len,
                                       const uint8_t* salt, const uint8_t* extra, bool revision6,
                                       uint8_t out[32]) {
    password_len = std::min(password_len, kMaxR6Password);
    const size_t extra_len = extra ? 48 : 0;
    uint8_t k[64];
    {
        Crypto::SHA256Context ctx;
        Crypto::SHA256Init(ctx);
        Crypto::SHA256Update(ctx, password, password_len);
        Crypto::SHA256Update(ctx, salt, 8);
        if (extra) Crypto::SHA256Update(ctx, extra, extra_len);
        Crypto::SHA256Final(ctx, k);
    }
    if (!revision6) {
        std::memcpy(out, k, 32);
        return;
    }
    size_t k_len = 32;
    // One pass of K1 is at most (127 + 64 + 48) bytes, repeated 64 times.
    std::vector<uint8_t> k1((password_len + 64 + extra_len) * 64);
    std::vector<uint8_t> e(k1.size());
    for (uint32_t done = 1;; ++done) {
        // k_len changes from pass to pass (32, 48 or 64), so the sequence length is worked out
        // again each time.
        const size_t seq = password_len + k_len + extra_len;
        uint8_t* p = k1.data();
        for (int r = 0; r < 64; ++r) {
            // An empty vector's data() may be null, which memcpy must not receive even for zero
            // bytes.
            if (password_len) std::memcpy(p, password, password_len);
            std::memcpy(p + password_len, k, k_len);
            if (extra) std::memcpy(p + password_len + k_len, extra, extra_len);
            p += seq;
        }
        const size_t k1_len = seq * 64; // a multiple of 16: 64 copies
        Crypto::AESKeySchedule ks;
        // The first 16 bytes of K are the AES-128 key and the next 16 the IV; K never has fewer
        // than 32 bytes.
        Crypto::AESSetEncryptKey(std::span<const uint8_t, 16>(k, 16), ks);
        uint8_t chain[16];
        std::memcpy(chain, k + 16, 16);
        Crypto::AESEncryptCBC(k1.data(), e.data(), static_cast<int32_t>(k1_len), chain, ks);
        unsigned sum = 0;
        // The choice is the first 16 bytes of E, as a big-endian number, modulo 3. Since 256
        // leaves remainder 1 when divided by 3, the byte sum has the same remainder.
        for (int i = 0; i < 16; ++i) sum += e[i];
        switch (sum % 3) {
        case 0: {
            Crypto::SHA256Context ctx;
            Crypto::SHA256Init(ctx);
            Crypto::SHA256Update(ctx, e.data(), k1_len);
            Crypto::SHA256Final(ctx, k);
            k_len = 32;
            break;
        }
        case 1: {
            Crypto::SHA512Context ctx;
            Crypto::SHA384Init(ctx);
            Crypto::SHA512Update(ctx, e.data(), k1_len);
            Crypto::SHA512Final(ctx, k, 6);
            k_len = 48;
            break;
        }
        default: {
            Crypto::SHA512Context ctx;
            Crypto::SHA512Init(ctx);
            Crypto::SHA512Update(ctx, e.data(), k1_len);
            Crypto::SHA512Final(ctx, k, 8);
            k_len = 64;
            break;
        }
        }
        // `done` passes are complete.
        if (done >= 64 && e[k1_len - 1] + 32u <= done) break;
    }
    std::memcpy(out, k, 32);
}

} // namespace plx::SDF
