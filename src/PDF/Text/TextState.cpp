#include "PDF/Text/TextState.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "Common/Exception.h"
#include "PDF/Color/ColorSpaceImpl.h"
#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "PDF/Element.h"
#include "PDF/Font/FontImpl.h"
#include "PDF/Content/ContentNote.h"
#include "PDF/Content/GState.h"
#include "PDF/Content/GStateImpl.h"
#include "PDF/Rect.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

namespace {

// Metrics for fonts that give none (or nonsense): usual Latin values.
constexpr double kFallbackAscent = 950;
constexpr double kFallbackDescent = -350;
constexpr int32_t kPatternSpace = 8;

uint8_t ToByte(double component) {
    const double v = component * 255;
    // NaN and out-of-range values from a damaged colour become the nearest byte.
    if (!(v > 0)) return 0;
    return v >= 255 ? 255 : static_cast<uint8_t>(v);
}

// The kind of a colour space and the object it is, or is held in, for a note.
std::string SpaceInWords(const ColorSpace& space) {
    const Color::ColorSpaceImpl* impl = space.GetImpl();
    const SDF::Obj* obj = impl ? impl->GetSDFObj() : nullptr;
    const std::string kind =
        std::string("/") + Color::ColorSpaceImpl::GetTypeName(space.GetType()) + " colour space";
    const uint32_t number = ContentNote::ObjectNumber(obj);
    if (!number) return "a " + kind;
    return (obj->IsIndirect() ? "the " + kind + " of object " : "a " + kind + " in object ") +
           std::to_string(number);
}

} // namespace

bool TextState::Setup(const Element& element, GState& gstate) {
    // The state's own implementation lends its font and fill space without a handle copy,
    // which would take the shared resources' lock.
    GStateImpl* own =
        typeid(gstate) == typeid(GStateImpl) ? &static_cast<GStateImpl&>(gstate) : nullptr;
    Font copied;
    const Font& current = own ? own->FontRef() : (copied = gstate.GetFont());
    // Asked once: the handles' implementation is out of line, and elements come by the
    // thousand.
    const FontImpl* const impl = current.GetImpl();
    if (!impl || impl != font.GetImpl()) {
        font_type = current.GetType();
        horizontal = current.IsHorizontalMode();
        font_dict = impl->GetSDFObj();
        draws_no_glyphs = impl->DrawsNoGlyphs();
        font = current;
    }
    page_matrix = element.GetCTM() * element.GetTextMatrix();
    // A negative font size turns the glyphs and their advance by half a turn in text space; a
    // negative horizontal scale mirrors them left to right. Folding both into the text matrix
    // keeps the size, the scale, the run heights and the glyph boxes positive and lets the
    // frame see the direction in which the text really runs and which way is up; character
    // positions are turned with it (see flip_x and flip_y).
    font_size = gstate.GetFontSize();
    hscale = gstate.GetHorizontalScale() / 100;
    flip_y = font_size < 0 ? -1 : 1;
    flip_x = (hscale < 0) != (font_size < 0) ? -1 : 1;
    font_size = std::fabs(font_size);
    hscale = std::fabs(hscale);
    // The spacing is not scaled by the font size: a negative size turns the advance round
    // but leaves the spacing's direction, so in the turned space it acts the other way.
    // Down a column the spacing moves glyphs along y, which the horizontal scale leaves alone.
    char_spacing = gstate.GetCharSpacing() * flip_y * (horizontal ? hscale : 1.0);
    if (flip_x < 0 || flip_y < 0)
        page_matrix = page_matrix * Common::Matrix2D(flip_x, 0, 0, flip_y, 0, 0);
    if (!frame.Set(page_matrix)) return false;

    run_height = font_size *
                 std::sqrt(page_matrix.m_c * page_matrix.m_c + page_matrix.m_d * page_matrix.m_d);
    tj_adjustment = element.GetPosAdjustment();

    // `font` holds `impl` now.
    const bool same_metrics = impl && impl == mp_metrics_font && font_size == m_metrics_size &&
                              hscale == m_metrics_hscale;
    if (!same_metrics) SetFontMetrics();
    SetColor(gstate, own);
    return true;
}

void TextState::SetFontMetrics() {
    // Forgotten first: a font that raises below is asked again next time.
    mp_metrics_font = nullptr;
    if (font_type == Font::e_Type3) {
        type3_scale = ascent = descent = 0;
        const Rect bbox = font.GetBBox();
        const Common::Matrix2D font_matrix = font.GetType3FontMatrix();
        Common::Matrix2D scale, stretch, rotation, translation;
        font_matrix.Decompose(scale, stretch, rotation, translation);
        type3_sx = scale.m_a;
        type3_sy = scale.m_d;
        if (bbox.x2 != bbox.x1 && bbox.y2 != bbox.y1 && type3_sx != 0 && type3_sy != 0) {
            type3_scale = type3_sx;
            descent = font_size * bbox.y1 * type3_sy;
            ascent = font_size * bbox.y2 * type3_sy;
        }
        glyph_base = Common::Matrix2D(font_size * hscale, 0, 0, font_size, 0, 0) * font_matrix;
        units_per_em = 1000;
    } else {
        double a = font.GetAscent(), d = font.GetDescent();
        if (std::fabs(a - d) < 1.0) {
            a = kFallbackAscent;
            d = kFallbackDescent;
        }
        ascent = font_size * a / 1000;
        descent = font_size * d / 1000;
        const uint16_t upm = font.GetUnitsPerEm();
        units_per_em = upm ? upm : 1000;
        // Outline boxes are in font units with y growing downwards.
        glyph_base = Common::Matrix2D(font_size * hscale / units_per_em, 0, 0,
                                      -font_size / units_per_em, 0, 0);
        type3_scale = type3_sx = type3_sy = 0;
    }
    ++glyph_base_serial;
    mp_metrics_font = font.GetImpl();
    m_metrics_size = font_size;
    m_metrics_hscale = hscale;
}

void TextState::SetColor(GState& gstate, GStateImpl* own) {
    ColorSpace copied;
    const ColorSpace& space = own ? own->FillColorSpace() : (copied = gstate.GetFillColorSpace());
    const ColorValue& value = gstate.GetFillColor();
    // Only colours of up to four components (held inline) are remembered.
    const bool same = value.IsInline() && mp_converted_space &&
                      mp_converted_space == space.GetImpl() &&
                      std::equal(m_converted, m_converted + 4, value.Data());
    if (same) return;
    if (space.GetType() == kPatternSpace) return;
    ColorValue rgb;
    bool converted = true;
    try {
        space.Convert2RGB(value, rgb);
    } catch (const Common::Exception& e) {
        // A colour that cannot be worked out (a tint transform that fails) costs the text
        // its colour only: it keeps the colour before it, as a pattern fill does, and the
        // failing colour is remembered like any other so that it is not tried again.
        // A failure without a message (most function checks have none) names its check, so
        // that it is still noted.
        converted = false;
        color_failure = e.GetMessage().empty() ? e.GetCondExpr() : e.GetMessage();
        color_failure_space = SpaceInWords(space);
    }
    if (converted)
        for (int i = 0; i < 3; ++i) color[i] = ToByte(rgb[i]);
    if (value.IsInline()) {
        std::copy(value.Data(), value.Data() + 4, m_converted);
        m_converted_space = space;
    } else {
        m_converted_space = ColorSpace();
    }
    mp_converted_space = m_converted_space.GetImpl();
}

void TextState::Clear() {
    color_failure.clear();
    color_failure_space.clear();
    font = Font();
    font_dict = nullptr;
    draws_no_glyphs = false;
    mp_metrics_font = nullptr;
    color[0] = color[1] = color[2] = 0;
    m_converted_space = ColorSpace();
    mp_converted_space = nullptr;
}

bool TextState::NeedsType3Procedure(uint32_t code) const {
    return font_type == Font::e_Type3 &&
           (font.GetWidth(code) == 0 || (ascent == 0 && descent == 0));
}

Box TextState::GetAdvanceBox(uint32_t code, double x, double y) const {
    if (font_type == Font::e_Type3)
        return {x, y + descent, x + hscale * font_size * type3_scale * font.GetWidth(code),
                y + ascent};
    if (font.IsSimple())
        return {x, y + descent, x + hscale * font_size * font.GetWidth(code) / 1000, y + ascent};
    const Font descendant = font.GetDescendant();
    const uint32_t cid = font.MapToCID(code);
    if (horizontal)
        return {x, y + descent, x + hscale * font_size * descendant.GetWidth(cid) / 1000,
                y + ascent};
    // Vertical writing: (x, y) is where the glyph's horizontal origin went, the position
    // vector (1000-unit glyph space) below its vertical origin. The glyph's square hangs
    // from the vertical origin by the vertical advance (usually negative), as wide as the
    // glyph's width.
    double origin_x = 0, origin_y = 0;
    const double advance = descendant.GetVerticalAdvance(cid, origin_x, origin_y);
    const double top = y + font_size * origin_y / 1000;
    const double bottom = top + font_size * advance / 1000;
    return {x, std::min(top, bottom), x + hscale * font_size * descendant.GetWidth(cid) / 1000,
            std::max(top, bottom)};
}

double TextState::GetVerticalAdvance(uint32_t code) const {
    if (font_type == Font::e_Type3 || font.IsSimple()) return 0;
    double origin_x = 0, origin_y = 0;
    return font_size *
           font.GetDescendant().GetVerticalAdvance(font.MapToCID(code), origin_x, origin_y) / 1000;
}

} // namespace plx::PDF
