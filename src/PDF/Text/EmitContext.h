#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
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

// What the styles of the result say of a font: its name and serif flag, asked of the font that
// read the text (a stand-in where the dictionary was refused), so that a damaged dictionary
// is never built again only to be named.
struct FontFace {
    std::string name;
    bool serif = false;
};
// The faces of the fonts a page's text was read in, by font dictionary.
using FontFaces = std::unordered_map<const SDF::Obj*, FontFace>;

// What the blocks of a page need while they write themselves into the result: the page, the
// images that may hide text (and how many tests against them are left), the document's
// glyph-box cache for the font boxes, the faces of its fonts for the styles, and whether the
// page was read in mirrored mode. All borrowed from the page's engine for the duration of
// the writing; the cache and the faces may be null.
struct EmitContext {
    SDF::Obj* page = nullptr;
    const std::vector<ImageCover>* images = nullptr;
    // The tests of text against the images (one image and one run or glyph a test) that the
    // writing may still make; null for no bound. At 0 no more images are searched: a run
    // that no image was found over stays, hidden or not.
    uint64_t* cover_tests_left = nullptr;
    SDF::DocImplCaches* caches = nullptr;
    bool mirror = false;
    const FontFaces* faces = nullptr;
    // While a line writes its runs: the spacing that the letters of the line keep (see
    // TLine::Emit); not a number for a run that is a line of its own, whose spacing is its
    // own.
    double line_spacing = std::numeric_limits<double>::quiet_NaN();
};

} // namespace plx::PDF
