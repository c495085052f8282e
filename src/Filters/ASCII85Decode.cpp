/*
 * Decodes base-85 text into bytes, one buffer window at a time. Process copies out the bytes of
 * the current group and calls DecodeGroup when they are used up. The group, its index and the end
 * flag are members, so each call resumes where the last one stopped.
 */
#include "Filters/ASCII85Decode.h"

#include <utility>

namespace plx::Filters {

namespace {

constexpr bool IsPdfSpace(int c) {
    return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

} // namespace

ASCII85Decode::ASCII85Decode(std::unique_ptr<Filter> attached)
    : StreamDecoder(std::move(attached), kBufferSize) {}

int ASCII85Decode::GetNonSpace() {
    int c;
    do {
        c = m_reader.Get();
    } while (IsPdfSpace(c));
    return c;
}

void ASCII85Decode::SkipEndBracket() {
    if (m_reader.Peek() == '>') m_reader.Get();
}

void ASCII85Decode::DecodeGroup() {
    m_group_index = 0;
    m_group_size = 0;
    const int first = GetNonSpace();
    if (first == '~' || first < 0) {
        m_end = true;
        if (first == '~') SkipEndBracket();
        return;
    }
    if (first == 'z') {
        m_bytes = {0, 0, 0, 0};
        m_group_size = 4;
        return;
    }
    m_chars[0] = first;
    int held = 1;
    while (held < 5) {
        const int c = GetNonSpace();
        if (c == '~' || c < 0) {
            m_end = true;
            if (c == '~') SkipEndBracket();
            break;
        }
        m_chars[held++] = c;
    }
    // A short group of n characters carries n - 1 bytes, so a lone character yields none.
    const int yields = held - 1 < 4 ? held - 1 : 4;
    // Padding with the highest digit keeps the leading bytes from rounding down: "5l" becomes
    // 0x41028C2F and yields 0x41, where padding with "!" would give 0x40.
    for (int i = held; i < 5; ++i) m_chars[i] = 'u';
    // Wrapping arithmetic is intended: out-of-range digits are not rejected.
    uint32_t value = 0;
    for (int c : m_chars) value = value * 85u + static_cast<uint32_t>(c - 33);
    m_bytes = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
               static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    m_group_size = static_cast<uint32_t>(yields);
}

size_t ASCII85Decode::Process() {
    uint8_t* out = mp_buf_begin;
    uint8_t* const out_end = mp_buf_end;
    while (out != out_end) {
        if (m_group_index < m_group_size) {
            *out++ = m_bytes[m_group_index++];
            continue;
        }
        // Tested only once the group's bytes are out, since the last group can set the flag and
        // still hold bytes.
        if (m_end) break;
        DecodeGroup();
    }
    return static_cast<size_t>(out - mp_buf_begin);
}

} // namespace plx::Filters
