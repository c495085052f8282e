/*
 * Sets and reads the calling thread's name through pthread calls, with room for the longest name
 * and its NUL.
 */
#include "Common/ThreadName.h"

#include <cstring>

#include <pthread.h>

#include "Common/Utf8.h"

namespace plx::Common {

void SetThreadName(const char* name) {
    if (!name) return;
    const size_t length = Utf8CutLength(name, kMaxThreadNameBytes);
    // Zero-filled, so a NUL follows the copied bytes wherever the name was cut.
    char buffer[kMaxThreadNameBytes + 1] = {};
    std::memcpy(buffer, name, length);
    ::pthread_setname_np(::pthread_self(), buffer);
}

std::string GetThreadName() {
    char buffer[kMaxThreadNameBytes + 1] = {};
    if (::pthread_getname_np(::pthread_self(), buffer, sizeof buffer) != 0) return {};
    return buffer;
}

} // namespace plx::Common
