#include "Platform/ProcessInfo.h"

#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace plx::Platform {
namespace {

// The record is one line of a few hundred bytes; the command name in it is at most 64.
constexpr size_t kMaxStatSize = 4096;
// Fields after the command name's closing parenthesis: state is the first, start time the
// twentieth (fields 3 and 22 of the record).
constexpr int kStartTimeField = 20;

bool ReadStat(uint32_t pid, std::string& out) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.resize(kMaxStatSize);
    size_t used = 0;
    while (used < out.size()) {
        const ssize_t got = ::read(fd, out.data() + used, out.size() - used);
        if (got <= 0) break;
        used += size_t(got);
    }
    ::close(fd);
    out.resize(used);
    return used > 0;
}

} // namespace

uint32_t GetCurrentProcessId() {
    return static_cast<uint32_t>(::getpid());
}

int64_t GetProcessStartTime(uint32_t pid) {
    if (pid == 0) return 0;
    std::string stat;
    if (!ReadStat(pid, stat)) return 0;
    // The command name may itself hold spaces and parentheses; it ends at the last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    const char* p = stat.data() + close + 1;
    const char* end = stat.data() + stat.size();
    int64_t start = 0;
    for (int field = 1; field <= kStartTimeField; ++field) {
        while (p < end && *p == ' ') ++p;
        const char* token = p;
        while (p < end && *p != ' ' && *p != '\n') ++p;
        if (token == p) return 0;
        // A zombie or dead process has exited: only its entry remains.
        if (field == 1 && (*token == 'Z' || *token == 'X' || *token == 'x')) return 0;
        if (field == kStartTimeField) {
            const auto [ptr, ec] = std::from_chars(token, p, start);
            if (ec != std::errc() || ptr != p) return 0;
        }
    }
    return start;
}

} // namespace plx::Platform
