#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SDF/Security/SecurityHandler.h"

namespace plx {
class UString;
}

namespace plx::SDF {

// The standard password security handler (/Filter /Standard), revisions 2 to 6.
//
// Initialize reads /R, /O, /U, /P (and /OE, /UE, /Perms for revisions 5 and 6), the first
// string of the trailer's /ID and, for versions 4 and 5, the /CF table, making one crypt
// handler per entry. Authorize(e_doc_open) checks the passwords held against /O and /U and
// derives the file key: here for versions 1 to 3 (RC4 object keys), in each crypt handler
// for versions 4 and 5, which then do the strings and streams (/StrF, /StmF).
//
// Passwords are bytes. They are prepared for the revision only when they are checked:
// revisions 5 and 6 take a UTF-8 password through SASLprep, cut to 127 bytes; revisions 2
// to 4 try the bytes as given and, when they are UTF-8 that PDFDocEncoding can hold, also
// that encoding. A wrong password is no error: the check answers false and another
// password can be set and tried.
//
// The handler owns its crypt handlers; the /Encrypt dictionary is borrowed from the
// document and must outlive the handler.
class StdSecurityHandler : public SecurityHandler {
public:
    static constexpr size_t kMaxR6Password = 127;

    // Raises "The encryption algorithm V=1 supports only 40 bits keys.", "Invalid key length
    // for V=2 encryption." and "Invalid key length for AES encryption." when the key length
    // does not fit the version.
    StdSecurityHandler(int32_t key_length_bits, int32_t version,
                       const std::string& name = "Standard");
    // The crypt handlers are cloned and belong to the copy.
    StdSecurityHandler(const StdSecurityHandler& other);
    ~StdSecurityHandler() override;

    void OnAuthorizeFailed() override {}
    // e_full_access: the owner flag; e_doc_open: the password check; 3 to 10: the /P bits.
    // Raises "Invalid key length" for a key length of 0 or less (versions 1 to 3).
    bool Authorize(int32_t permission) override;
    bool RequestAuthorizationData(int32_t permission) override { return false; }
    bool RunUserCallback(void* data) override { return false; }
    Obj* FillEncryptDict(DocBase* doc) override;
    // Raises "Invalid revision number", "Invalid OE size", "Invalid UE size", "Invalid Perms
    // size" and the dictionary's error for a missing /R, /O, /U or /P.
    void Initialize(DocBase* doc, Obj* encrypt_dict, SecurityHandler* parent) override;
    std::unique_ptr<Filters::Filter> CreateEncryptionFilter(std::unique_ptr<Filters::Filter> input,
                                                            uint32_t obj_num,
                                                            uint16_t gen_num) override;
    std::unique_ptr<Filters::Filter> CreateDecryptionFilter(std::unique_ptr<Filters::Filter> input,
                                                            uint32_t obj_num,
                                                            uint16_t gen_num) override;
    void EncryptString(std::vector<uint8_t>& bytes, uint32_t obj_num, uint16_t gen_num) override;
    void DecryptString(std::vector<uint8_t>& bytes, uint32_t obj_num, uint16_t gen_num) override;
    SecurityHandler* Clone() const override;

    // The crypt handler of the /CF entry `name` ("Identity" and unknown names: null), so
    // that a stream's own /Crypt filter can name one. Borrowed for the life of the handler.
    SecurityHandler* GetCryptHandler(const std::string& name) const;
    // Streams are AES-encrypted (the stream crypt handler is AESV2 or AESV3).
    bool IsAES() const;

    // Both the user and the owner password become `bytes` (ignored when null).
    void SetPassword(const uint8_t* bytes, size_t length);
    // The bytes of a password typed as text (UTF-8) into `target`; an empty text leaves
    // it unchanged. Returns the number of bytes.
    size_t ProcessPassword(const UString& text, std::vector<uint8_t>& target) const;

    // For saving: the revision written and the /P value.
    void SetRevision(int32_t revision) { m_rev_num = revision; }
    void SetPermissions(int32_t permissions) { m_permissions = permissions; }
    bool GetEncryptMetadata() const { return m_encrypt_metadata; }
    const std::vector<uint8_t>& GetUserPassword() const { return m_user_password; }
    const std::vector<uint8_t>& GetOwnerPassword() const { return m_owner_password; }
    void SetUserPassword(std::vector<uint8_t> pw) { m_user_password = std::move(pw); }
    void SetOwnerPassword(std::vector<uint8_t> pw) { m_owner_password = std::move(pw); }
    void SetFileID(const uint8_t* bytes, size_t length) { m_file_id.assign(bytes, bytes + length); }
    // The derived key (the first GetKeyLength() bytes count; 32 for revisions 5 and 6).
    const uint8_t* GetFileKey() const { return m_file_key.data(); }

    // The key algorithms, over this handler's /Encrypt data with the given revision and key
    // length n in bytes (clamped to 1..16 for revisions 2 to 4). `key_out` takes 16 bytes
    // (revisions 2 to 4) or 32 (5 and 6).
    //
    // The file key of a password (revisions 2 to 4).
    void ComputeEncryptionKey(const std::vector<uint8_t>& password, int32_t revision, int32_t n,
                              uint8_t* key_out) const;
    // The /U value of a user password, and its file key.
    void ComputeUserHash(const std::vector<uint8_t>& password, int32_t revision, int32_t n,
                         uint8_t* key_out, uint8_t u_out[32]) const;
    // RC4 of `in` with the owner password's key: pad(user) gives /O, /O gives pad(user).
    static void ComputeOwnerHash(const std::vector<uint8_t>& owner_password, int32_t revision,
                                 int32_t n, const uint8_t in[32], uint8_t out[32]);
    bool AuthenticateUserPassword(const std::vector<uint8_t>& password, int32_t revision, int32_t n,
                                  uint8_t* key_out) const;
    // On success `user_found` (when given) receives the user password recovered (revisions
    // 2 to 4; empty when it is the empty password).
    bool AuthenticateOwnerPassword(const std::vector<uint8_t>& password, int32_t revision,
                                   int32_t n, uint8_t* key_out,
                                   std::vector<uint8_t>* user_found) const;
    // Revisions 5 and 6: the owner check, then with `user_fallback` the user check.
    bool AuthenticateR6(bool user_fallback, const std::vector<uint8_t>& password,
                        uint8_t key_out[32], bool revision6) const;
    // The hash of revisions 5 (plain SHA-256) and 6 (hardened with `extra`, 48 bytes or
    // null): SHA-256 of `data`, then for revision 6 the hardening rounds with `password`.
    static void ComputeHashR6(const uint8_t* password, size_t password_len, const uint8_t* salt,
                              const uint8_t* extra, bool revision6, uint8_t out[32]);

    // The password candidates to try for `password` under `revision` (see the class note).
    static std::vector<std::vector<uint8_t>> PreparePassword(const std::vector<uint8_t>& password,
                                                             int32_t revision);

protected:
    // The password check of e_doc_open with the passwords as they are held now.
    bool CheckPasswords();
    // Runs `check` for every prepared form of the passwords; keeps the form that passed.
    template <class Check> bool TryPreparedPasswords(Check check);

private:
    // The first 32 bytes of `pw`, completed from the standard padding string.
    static void PadPassword(const std::vector<uint8_t>& pw, uint8_t out[32]);
    // /O, /U, /OE, /UE and /Perms of revisions 5 and 6 with a new random file key.
    void FillPasswordsR6(Obj* encrypt);
    // /O, /U and the file key of revisions 2 to 4.
    void FillPasswordsR4(Obj* encrypt);
    void InstallSavingCryptFilter(DocBase* doc, Obj* encrypt);
    void ReadCryptFilters(DocBase* doc, Obj* encrypt);

    Obj* mp_encrypt = nullptr;
    int32_t m_rev_num = 3;
    int32_t m_permissions = -4;
    std::array<uint8_t, 48> m_u{};
    std::array<uint8_t, 48> m_o{};
    std::array<uint8_t, 32> m_oe{};
    std::array<uint8_t, 32> m_ue{};
    std::array<uint8_t, 16> m_perms{};
    // Whether /OE and /UE were read at their size (or made for saving).
    bool m_has_oe = false;
    bool m_has_ue = false;
    std::vector<uint8_t> m_file_id;
    SecurityHandler* mp_string_crypt = nullptr;
    SecurityHandler* mp_stream_crypt = nullptr;
    std::map<std::string, std::unique_ptr<SecurityHandler>> m_crypt_filters;
    // Names whose /CF entry asks for authorisation when the document opens.
    std::vector<std::string> m_doc_open_filters;
    bool m_encrypt_metadata = true;
    std::vector<uint8_t> m_user_password;
    std::vector<uint8_t> m_owner_password;
    std::array<uint8_t, 32> m_file_key{};
};

} // namespace plx::SDF
