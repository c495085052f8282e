#pragma once

#include <cstdint>

#include "SDF/Security/SecurityHandler.h"

namespace plx::SDF {

class StdSecurityHandler;

// What the crypt handlers of a standard handler share: a borrowed pointer to the parent
// that made them (and owns them through its crypt-filter table), to which every question
// about the user goes (permissions, authorisation data, failure notices, writing
// /Encrypt). The key checks use the parent's passwords and /Encrypt data.
class CryptHandler : public SecurityHandler {
public:
    CryptHandler(int32_t version, int32_t key_length);

    void OnAuthorizeFailed() override;
    bool RequestAuthorizationData(int32_t permission) override;
    bool RunUserCallback(void* data) override;
    Obj* FillEncryptDict(DocBase* doc) override;
    bool GetPermission(int32_t permission) override;
    // Keeps the parent (which must be a StdSecurityHandler); with `reads_length`, the key
    // length becomes the /Encrypt dictionary's /Length, in bits, when it is there.
    void Initialize(DocBase* doc, Obj* encrypt_dict, SecurityHandler* parent) override;

    StdSecurityHandler* GetParent() const { return mp_parent; }
    // A clone's parent is the handler that holds the clone.
    void SetParent(StdSecurityHandler* parent) { mp_parent = parent; }

protected:
    // Whether Initialize reads /Length.
    virtual bool ReadsLength() const { return true; }
    // The check of the RC4 and AES-128 handlers: the parent's owner password, then its
    // user password, by the revision 4 algorithms with this handler's key length; the file
    // key goes to `key_out` (16 bytes).
    bool AuthorizeRevision4(uint8_t* key_out);
    // The key length for the MD5-based algorithms. Raises "Invalid key length" when it is
    // 0 or less.
    int32_t KeyLengthForMD5() const;

    StdSecurityHandler* mp_parent = nullptr;
};

} // namespace plx::SDF
