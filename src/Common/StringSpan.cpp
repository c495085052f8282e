/*
 * Copies borrowed bytes into an owned string, with null giving an empty one.
 */
#include "Common/StringSpan.h"

namespace plx::Common {

std::string StringSpan::ToString(const StringSpan& span) {
    if (!span.mp_str) return std::string();
    return std::string(span.mp_str, span.m_len);
}

} // namespace plx::Common
