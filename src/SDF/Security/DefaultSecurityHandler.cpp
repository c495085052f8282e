/*
 * Supplies passwords to the standard handler and lets application hooks replace its answers. The
 * constructors that take or choose a password set it on the base at once and also keep it in a
 * member, from which RequestAuthorizationData can offer it again. A hook runs only when both the
 * user data and its function pointer are set; otherwise the base class or a default result
 * decides.
 */
#include "SDF/Security/DefaultSecurityHandler.h"

namespace plx::SDF {

DefaultSecurityHandler::DefaultSecurityHandler(int32_t key_length_bits, int32_t version,
                                               const std::string& name)
    : StdSecurityHandler(key_length_bits, version, name) {}

DefaultSecurityHandler::DefaultSecurityHandler(int32_t key_length_bits, int32_t version)
    : StdSecurityHandler(key_length_bits, version, "Standard"),
      m_password(GetPlaceholderPassword()) {
    // The base is constructed before m_password, so the password can be handed over only here in
    // the body.
    SetPassword(reinterpret_cast<const uint8_t*>(m_password.data()), m_password.size());
}

DefaultSecurityHandler::DefaultSecurityHandler(const UString& password, int32_t key_length_bits,
                                               int32_t version)
    : StdSecurityHandler(key_length_bits, version, "Standard"), m_wide_password(password) {
    std::vector<uint8_t> bytes;
    ProcessPassword(m_wide_password, bytes);
    // The user password is set from `bytes` first, because the next line moves them away.
    SetUserPassword(bytes);
    SetOwnerPassword(std::move(bytes));
}

DefaultSecurityHandler::~DefaultSecurityHandler() {
    // The user data is released through its own hook, since its type is unknown here; without that
    // hook it is left to the application.
    if (mp_user_data && m_hooks.free_user_data) m_hooks.free_user_data(mp_user_data);
    mp_user_data = nullptr;
}

SecurityHandler* DefaultSecurityHandler::Create(const char* name, int32_t key_length_bits,
                                                int32_t version) {
    // Building a std::string from a null pointer is undefined, so a null name becomes "Standard".
    return new DefaultSecurityHandler(key_length_bits, version, name ? name : "Standard");
}

std::string DefaultSecurityHandler::GetPlaceholderPassword() {
    return "!kvqmzdwrb";
}

void DefaultSecurityHandler::OnAuthorizeFailed() {
    if (mp_user_data && m_hooks.authorize_failed) m_hooks.authorize_failed(mp_user_data);
}

bool DefaultSecurityHandler::Authorize(int32_t permission) {
    // The hook's answer is final: the base class's password check does not run after it, even when
    // the hook returns false.
    if (mp_user_data && m_hooks.authorize) return m_hooks.authorize(mp_user_data, permission);
    return StdSecurityHandler::Authorize(permission);
}

bool DefaultSecurityHandler::RequestAuthorizationData(int32_t permission) {
    if (mp_user_data && m_hooks.request_data) return m_hooks.request_data(mp_user_data, permission);
    // The places are tried in a fixed order, and the first filled one ends the search. Using a
    // place does not empty it, so a repeated call sets the same password and returns true again.
    if (!m_password.empty()) {
        SetPassword(reinterpret_cast<const uint8_t*>(m_password.data()), m_password.size());
        return true;
    }
    if (m_wide_password.GetLength() != 0) {
        std::vector<uint8_t> bytes;
        // The text is prepared again on each call and not cached, so the result fits the handler's
        // state at that moment.
        ProcessPassword(m_wide_password, bytes);
        SetUserPassword(bytes);
        SetOwnerPassword(std::move(bytes));
        return true;
    }
    if (!m_password_bytes.empty()) {
        // Both calls get m_password_bytes without a move, because the member must survive for a
        // later request.
        SetUserPassword(m_password_bytes);
        SetOwnerPassword(m_password_bytes);
        return true;
    }
    return false;
}

bool DefaultSecurityHandler::RunUserCallback(void* data) {
    // Without user data or a hook the answer is false, and the base class is not asked.
    return mp_user_data && m_hooks.user_callback && m_hooks.user_callback(mp_user_data, data);
}

Obj* DefaultSecurityHandler::FillEncryptDict(DocBase* doc) {
    if (mp_user_data && m_hooks.fill_encrypt_dict)
        return m_hooks.fill_encrypt_dict(mp_user_data, doc);
    return StdSecurityHandler::FillEncryptDict(doc);
}

} // namespace plx::SDF
