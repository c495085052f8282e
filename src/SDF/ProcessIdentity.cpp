#include "SDF/ProcessIdentity.h"

#include "Platform/ProcessInfo.h"

namespace plx::SDF {

namespace {
// Builds the identity before main, so that it describes the process at its start.
[[maybe_unused]] const ProcessIdentity& g_identity_at_start = ProcessIdentity::Get();
} // namespace

ProcessIdentity::ProcessIdentity()
    : m_process_id(Platform::GetCurrentProcessId()),
      m_start_time(Platform::GetProcessStartTime(m_process_id)),
      m_text(std::to_string(m_process_id) + "-" + std::to_string(m_start_time)) {}

const ProcessIdentity& ProcessIdentity::Get() {
    static const ProcessIdentity identity;
    return identity;
}

int64_t GetProcessStartTime(uint32_t pid) {
    return Platform::GetProcessStartTime(pid);
}

} // namespace plx::SDF
