/*
 * Trims a font name on a view, front first, and copies only what remains.
 */
#include "PDF/Text/FontNameTrim.h"

namespace plx::PDF {

namespace {

constexpr size_t kSubsetTagLength = 6;

} // namespace

std::string TrimFontName(std::string_view name) {
    // With nothing after the plus sign, "ABCDEF+" stays whole.
    if (name.find('+') == kSubsetTagLength && name.size() > kSubsetTagLength + 1)
        name.remove_prefix(kSubsetTagLength + 1);
    const size_t comma = name.find(',');
    if (comma != std::string_view::npos) name = name.substr(0, comma);
    return std::string(name);
}

} // namespace plx::PDF
