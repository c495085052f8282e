#pragma once

#include <cstdint>
#include <vector>

namespace plx::SDF {
class Obj;
struct DocImplCaches;
} // namespace plx::SDF

namespace plx::PDF {

// An image drawn on the page while hidden text is being removed, in drawing order.
struct ImageCover {
    uint64_t element_index = 0;        // the page's element counter when the image was read
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // its box within the clip, in default user space
    bool see_through = false;          // it does not hide what lies under it
};

// What the blocks of a page need while they write themselves into the result: the page, the
// images that may hide text, the document's glyph-box cache for the font boxes, and whether
// the page was read in mirrored mode. All borrowed from the page's engine for the duration
// of the writing; the cache may be null.
struct EmitContext {
    SDF::Obj* page = nullptr;
    const std::vector<ImageCover>* images = nullptr;
    SDF::DocImplCaches* caches = nullptr;
    bool mirror = false;
};

} // namespace plx::PDF
