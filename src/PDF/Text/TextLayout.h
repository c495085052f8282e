#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "PDF/Text/Block.h"

namespace plx::PDF {

// The blocks of one text angle of a page, owned, before they are cut into flows. Slots may
// be null while a merging pass runs; the pass compacts them afterwards.
struct TextLayout {
    explicit TextLayout(uint32_t inverted_flags) : flags(inverted_flags) {}

    std::vector<std::unique_ptr<Block>> blocks;
    // The processing flags of the page, complemented.
    uint32_t flags;
};

} // namespace plx::PDF
