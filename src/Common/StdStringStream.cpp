/*
 * Keeps the stream's content in one string and hands out writable spans into it, which a later
 * call that resizes the string can invalidate.
 */
#include "Common/StdStringStream.h"

#include <algorithm>

namespace plx {

std::span<char> StdStringStream::Extend(size_t n) {
    const size_t old_size = m_str.size();
    m_str.append(n, '\0');
    return {m_str.data() + old_size, n};
}

void StdStringStream::Shrink(size_t n) {
    // Clamped, so dropping more than there is empties the string.
    m_str.resize(m_str.size() - std::min(m_str.size(), n));
}

std::span<char> StdStringStream::GetBuffer() {
    return {m_str.data(), m_str.size()};
}

void StdStringStream::Clear() {
    m_str.clear();
}

std::span<char> StdStringStream::Reserve(size_t n) {
    return Extend(n);
}

} // namespace plx
