#pragma once

#include <cstdint>

#include "PDF/Text/BoxGeometry.h"

namespace plx::SDF {
class Obj;
struct DocImplCaches;
} // namespace plx::SDF

namespace plx::PDF {

struct TextState;

// Measures what a Type 3 glyph procedure paints: the engine walks the procedure with its
// content reader.
class Type3GlyphMeasurer {
public:
    // The box, in the procedure's space, of what `procedure` of font `font_dict` paints; false
    // when it paints nothing.
    virtual bool MeasureType3Glyph(SDF::Obj* font_dict, SDF::Obj* procedure, Box& box) = 0;

protected:
    ~Type3GlyphMeasurer() = default;
};

// The box of the glyph of `code` in the state's font, in glyph space: true with the box of
// its outline (widened to start at the origin and to reach its advance), false for a blank
// with the box of its advance. Boxes are looked up in, and added to, the document's cache
// (`cache` may be null: then every glyph is measured).
bool GetGlyphBBox(SDF::DocImplCaches* cache, const TextState& state, uint32_t code, Box& box,
                  Type3GlyphMeasurer& type3);

} // namespace plx::PDF
