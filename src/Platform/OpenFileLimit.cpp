/*
 * Reads the process's descriptor limits and writes the soft one back only when it falls short of
 * the request.
 */
#include "Platform/OpenFileLimit.h"

#include <sys/resource.h>

namespace plx::Platform {

bool RaiseOpenFileLimit(uint64_t count) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < count) {
        rlim_t wanted = count;
        // With a hard limit of 4096, a request for 10000 sets 4096 and the final test returns
        // false.
        if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) wanted = limit.rlim_max;
        limit.rlim_cur = wanted;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    }
    return limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= count;
}

} // namespace plx::Platform
