#pragma once

#include <cstdint>
#include <string>

namespace plx::SDF {

// The identity of this process as temporary-file names carry it: the process id and the
// start time the kernel recorded for it (Platform::GetProcessStartTime). Together they
// tell a live process from a later one that reuses its id. One value per process, built
// before main and never changed.
class ProcessIdentity {
public:
    // The process-wide value.
    static const ProcessIdentity& Get();

    // 0 when the kernel's record could not be read.
    int64_t GetStartTime() const { return m_start_time; }
    // "<process id>-<start time>", both in decimal.
    const std::string& GetText() const { return m_text; }

private:
    ProcessIdentity();

    uint32_t m_process_id;
    int64_t m_start_time;
    std::string m_text;
};

// The start time of the running process `pid`, in the units of
// ProcessIdentity::GetStartTime; 0 when no such process runs (or it has exited).
int64_t GetProcessStartTime(uint32_t pid);

} // namespace plx::SDF
