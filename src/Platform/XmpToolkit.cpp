/*
 * Starts and stops the exempi toolkit and counts the successful starts, so that a stop is passed
 * on only while a start is outstanding. Code that just needs the toolkit running goes through
 * UseXmpToolkit, which adds no start when one is in force.
 */
#include "Platform/XmpToolkit.h"

#include <atomic>
#include <mutex>
#include <string>

#include <exempi/xmp.h>

#include "Common/Exception.h"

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

void UseXmpToolkit() {
    // Without the lock, two threads on first use could both read zero and start the toolkit twice.
    static std::mutex lock;
    std::lock_guard guard(lock);
    if (g_started.load() != 0) return;
    int32_t error_code = 0;
    if (InitializeXmpToolkit(error_code)) return;
    std::string message = "XMP toolkit initialization failed, error " + std::to_string(error_code);
    throw Common::Exception("Platform::InitializeXmpToolkit(error_code)", __LINE__, __FILE__,
                            "plx::Platform::UseXmpToolkit", message.c_str(), error_code);
}

void TerminateXmpToolkit() {
    if (g_started.load() == 0) return;
    --g_started;
    ::xmp_terminate();
}

} // namespace plx::Platform
