#include "Platform/XmpToolkit.h"

#include <atomic>

#include <exempi/xmp.h>

namespace plx::Platform {

namespace {

// Starts not yet matched by a stop; the toolkit counts them the same way.
std::atomic<int> g_started{0};

} // namespace

bool InitializeXmpToolkit(int32_t& error_code) {
    if (!::xmp_init()) {
        error_code = ::xmp_get_error();
        return false;
    }
    ++g_started;
    return true;
}

void TerminateXmpToolkit() {
    if (g_started.load() == 0) return;
    --g_started;
    ::xmp_terminate();
}

} // namespace plx::Platform
