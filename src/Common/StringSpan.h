#pragma once

#include <cstddef>
#include <string>

namespace plx::Common {

// A borrowed run of bytes: a pointer and a length. The bytes belong to whoever made the
// span and must outlive it.
struct StringSpan {
    const char* mp_str = nullptr;
    size_t m_len = 0;

    // A copy of the span's bytes; empty when the pointer is null.
    static std::string ToString(const StringSpan& span);
};

} // namespace plx::Common
