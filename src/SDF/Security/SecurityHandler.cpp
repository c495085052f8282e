/*
 * Stores what identifies a handler and runs the password retry loop, leaving the judging and
 * asking to the overrides.
 */
#include "SDF/Security/SecurityHandler.h"

namespace plx::SDF {

SecurityHandler::SecurityHandler(const std::string& filter_name, int32_t version,
                                 int32_t key_length)
    : m_filter_name(filter_name), m_version(version), m_key_len(key_length) {}

SecurityHandler::~SecurityHandler() = default;

bool SecurityHandler::GetPermission(int32_t permission) {
    if (Authorize(permission)) return true;
    constexpr int kMaxRetries = 3;
    for (int i = 0; i < kMaxRetries; ++i) {
        if (!RequestAuthorizationData(permission)) return false;
        if (Authorize(permission)) return true;
        // Reached after the third refusal too, but not after the first check made before any data
        // was requested.
        OnAuthorizeFailed();
    }
    return false;
}

} // namespace plx::SDF
