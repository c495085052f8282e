/*
 * Converts on the stack, so the only allocation is the string's own growth.
 */
#include "Common/FormatNumber.h"

#include <charconv>

namespace plx::Common {

void AppendDouble(std::string& out, double value) {
    // Room enough: the longest results, such as -1.23457e-308, take 13 characters.
    char buf[32];
    const std::to_chars_result end =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    out.append(buf, end.ptr);
}

} // namespace plx::Common
