#pragma once

#include <cstdint>

namespace plx::PDF {

// Bits of TextExtractor::Begin's flags: each asks for a departure from the default.
enum TextProcessingFlags : int32_t {
    e_no_ligatures = 1,       // ligatures U+FB00..U+FB17 are not expanded
    e_no_dup_remove = 2,      // text drawn twice at nearly the same place stays
    e_punct_break = 4,        // punctuation breaks words
    e_remove_hidden_text = 8, // text under opaque images and outside clips is removed
    e_no_invisible_text = 16, // text in rendering mode 3 is dropped
};

// The engine keeps Begin's flags complemented (a set bit is an option not given, so that the
// defaults are all ones); this is the one test of whether the caller gave `flag`.
constexpr bool Given(uint32_t inverted_flags, int32_t flag) {
    return (inverted_flags & static_cast<uint32_t>(flag)) == 0;
}

} // namespace plx::PDF
