#include "Platform/ThreadName.h"

#include <pthread.h>

namespace plx::Platform {

bool SetCurrentThreadName(std::string_view name) {
    size_t length = name.size() < kMaxThreadNameBytes ? name.size() : kMaxThreadNameBytes;
    // Never end on half a character: step back over UTF-8 continuation bytes when cut.
    if (length < name.size()) {
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
    }
    char buffer[kMaxThreadNameBytes + 1] = {};
    name.copy(buffer, length);
    return ::pthread_setname_np(::pthread_self(), buffer) == 0;
}

std::string GetCurrentThreadName() {
    char buffer[kMaxThreadNameBytes + 1] = {};
    if (::pthread_getname_np(::pthread_self(), buffer, sizeof buffer) != 0) return {};
    return buffer;
}

} // namespace plx::Platform
