#pragma once

#include <cstdint>
#include <string>

#include "Common/Matrix2D.h"
#include "PDF/ColorSpace.h"
#include "PDF/Font.h"
#include "PDF/Text/BoxGeometry.h"
#include "PDF/Text/TextFrame.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

class Element;
class FontImpl;
class GState;
class GStateImpl;

// What the glyphs of one text element share, computed once per element (the font's metrics
// only when the font, the size or the scale changed): the font and its metrics at the
// element's size, the matrices from glyph space to text space and from text
// space to the page, the text's direction and its fill colour.
//
// The state holds a handle on the font, which belongs to the font's document: Clear it
// before the document goes.
struct TextState {
    // Fills the state from a text element and its graphics state; false when the element has
    // no direction (its text matrix and CTM collapse the baseline) and is passed over. Raises
    // "NULL ColorSpace" when the state has no fill colour space. The colour keeps its previous
    // value for a Pattern fill.
    bool Setup(const Element& element, GState& gstate);
    // Lets go of the font and starts the colour again from black.
    void Clear();

    // Why the last fill colour could not be turned into RGB (a tint transform that fails),
    // and the space it failed in ("the /Separation colour space of object 12"); left for the
    // caller to note and empty.
    std::string color_failure;
    std::string color_failure_space;

    // The box, in text space, that the character `code` at text-space position (x, y)
    // advances over, from the font's widths and metrics (never from a glyph procedure).
    Box GetAdvanceBox(uint32_t code, double x, double y) const;
    // Vertical writing: how far along y in text space the character `code` moves the pen
    // (down its column, so mostly negative), from the font's vertical metrics, without the
    // character spacing; 0 for a font that has none.
    double GetVerticalAdvance(uint32_t code) const;
    // True for a Type 3 glyph whose advance the font does not give (no width, or no
    // vertical metrics): its glyph procedure has to be measured.
    bool NeedsType3Procedure(uint32_t code) const;

    Font font;
    SDF::Obj* font_dict = nullptr; // the font's identity in runs, styles and the glyph cache
    int32_t font_type = Font::e_Type1;
    // Type 3: the FontMatrix's horizontal scale when the font's box has an area, else 0.
    double type3_scale = 0;
    // Type 3: the FontMatrix's own scales, whatever the font's box.
    double type3_sx = 0, type3_sy = 0;
    bool horizontal = true;
    // The font draws no glyphs (FontImpl::DrawsNoGlyphs): its codes stand for text.
    bool draws_no_glyphs = false;
    TextFrame frame;
    // The size and the horizontal scale (1 for 100 %) of the text, never negative: their
    // signs are folded into page_matrix.
    double font_size = 0;
    double hscale = 1;
    // The factors (1 or -1) that take the element's character positions into the text space
    // of page_matrix: x is negated when the text advances backwards (a negative font size or
    // a negative horizontal scale, not both), y when the font size is negative.
    double flip_x = 1, flip_y = 1;
    // The character spacing as it moves each glyph along the text's direction (along y in
    // vertical writing), in the text space of page_matrix (negative when it draws glyphs
    // together across a line, positive when it does down a column).
    double char_spacing = 0;
    double run_height = 0;
    double ascent = 0, descent = 0;
    double tj_adjustment = 0;
    // Text space to the page: the text matrix followed by the CTM.
    Common::Matrix2D page_matrix;
    // Glyph space to text space without the character's position.
    Common::Matrix2D glyph_base;
    // Counts the settings of glyph_base (never 0 once set), so that a change is seen
    // without comparing matrices.
    uint64_t glyph_base_serial = 0;
    double units_per_em = 1000;
    uint8_t color[3] = {0, 0, 0};

private:
    // The members that follow from the font, the size and the horizontal scale alone.
    void SetFontMetrics();
    // `own` is `gstate` when it is the library's own state, else null.
    void SetColor(GState& gstate, GStateImpl* own);

    // What SetFontMetrics last computed them for: the font (held by `font`, so no other font
    // can take its address meanwhile), the size and the scale.
    const FontImpl* mp_metrics_font = nullptr;
    double m_metrics_size = 0, m_metrics_hscale = 0;

    // The fill colour that `color` was converted from: text elements mostly repeat the colour
    // of the one before, whose conversion is then not repeated. The handle keeps the space
    // alive, so that no other space can take its address while it is remembered.
    ColorSpace m_converted_space;
    const Color::ColorSpaceImpl* mp_converted_space = nullptr; // m_converted_space's, at hand
    double m_converted[4] = {0, 0, 0, 0};
};

} // namespace plx::PDF
