#pragma once

#include <cstdint>

#include "PDF/Text/BoxGeometry.h"

namespace plx::SDF {
class Obj;
struct DocImplCaches;
} // namespace plx::SDF

// The glyph boxes that a document's pages have needed, kept in the document's cache block
// and shared by all its pages: per (font dictionary, character code) the box of the glyph's
// outline, or for a glyph without outline (a blank) the box of its advance, up to
// DocImplCaches::kMaxGlyphs glyphs at a time; per font the union of its outline boxes. Boxes
// are in the font's glyph space. Every operation holds the block's lock.
namespace plx::PDF {

// True when (font, code) has been seen; `box` then holds its box and `has_outline` says
// whether it is drawn.
bool FindGlyphBox(SDF::DocImplCaches& cache, const SDF::Obj* font, uint32_t code, Box& box,
                  bool& has_outline);
// Records a drawn glyph and grows its font's box by it.
void AddGlyphBox(SDF::DocImplCaches& cache, const SDF::Obj* font, uint32_t code, const Box& box);
// Records a blank glyph.
void AddBlankGlyph(SDF::DocImplCaches& cache, const SDF::Obj* font, uint32_t code, const Box& box);
// The union of the outline boxes seen for `font`; false when it has shown none.
bool GetFontBox(SDF::DocImplCaches& cache, const SDF::Obj* font, Box& box);
// True when every glyph seen for `font` was blank.
bool FontHasOnlyBlanks(SDF::DocImplCaches& cache, const SDF::Obj* font);
// The box that a Type 3 glyph procedure paints, measured once per font and code for the
// advances that the font does not give; `painted` is false when it paints nothing.
bool FindType3Advance(SDF::DocImplCaches& cache, const SDF::Obj* font, uint32_t code, Box& box,
                      bool& painted);
void AddType3Advance(SDF::DocImplCaches& cache, const SDF::Obj* font, uint32_t code, const Box& box,
                     bool painted);

} // namespace plx::PDF
