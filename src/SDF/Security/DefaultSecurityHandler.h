#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Common/UString.h"
#include "SDF/Security/StdSecurityHandler.h"

namespace plx::SDF {

// The handler the registry makes for "Standard": the standard handler with three places
// to keep a password (bytes, text, raw bytes), each tried as both the user and the owner
// password when more authorisation data is asked for, and application hooks (user data
// and function pointers; nothing in the library installs them, so they stay null).
//
// A clone is a plain StdSecurityHandler without the password places or hooks.
class DefaultSecurityHandler : public StdSecurityHandler {
public:
    struct Hooks {
        void (*free_user_data)(void* user_data) = nullptr;
        bool (*authorize)(void* user_data, int32_t permission) = nullptr;
        void (*authorize_failed)(void* user_data) = nullptr;
        bool (*request_data)(void* user_data, int32_t permission) = nullptr;
        bool (*user_callback)(void* user_data, void* arg) = nullptr;
        Obj* (*fill_encrypt_dict)(void* user_data, DocBase* doc) = nullptr;
    };

    // Under `name`, with no password.
    DefaultSecurityHandler(int32_t key_length_bits, int32_t version, const std::string& name);
    // "Standard", trying the library's placeholder password (GetPlaceholderPassword).
    DefaultSecurityHandler(int32_t key_length_bits, int32_t version);
    // "Standard", trying `password` (typed as text; prepared for the document's revision
    // when it is checked).
    DefaultSecurityHandler(const UString& password, int32_t key_length_bits, int32_t version);
    ~DefaultSecurityHandler() override;

    // The registered factory.
    static SecurityHandler* Create(const char* name, int32_t key_length_bits, int32_t version);

    // The password that a document opened without one tries: a fixed ten-character text,
    // never written to any log.
    static std::string GetPlaceholderPassword();

    void OnAuthorizeFailed() override;
    bool Authorize(int32_t permission) override;
    // The first non-empty password place becomes the passwords to try; false when all
    // three are empty.
    bool RequestAuthorizationData(int32_t permission) override;
    bool RunUserCallback(void* data) override;
    Obj* FillEncryptDict(DocBase* doc) override;

private:
    std::string m_password;
    UString m_wide_password;
    std::vector<uint8_t> m_password_bytes;
    void* mp_user_data = nullptr;
    Hooks m_hooks;
};

} // namespace plx::SDF
