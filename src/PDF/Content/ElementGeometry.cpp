/*
 * Computes boxes, shapes and glyph positions from raw path and text data, and keeps no state
 * between calls. The path functions walk the segment codes and a flat coordinate array in step,
 * each code taking its own number of coordinates. For text, CalcTextRunMetrics moves the pen by
 * the position adjustment, then fills two vectors that MakeCharIterator wraps without copying, so
 * they must outlive the iterator and stay unchanged. The last two functions sort elements by type
 * and text state, and an element can both clip and paint.
 */
#include "PDF/Content/ElementGeometry.h"

#include <algorithm>

#include "PDF/Element.h"
#include "PDF/Font.h"
#include "PDF/Font/FontImpl.h"
#include "PDF/Content/GState.h"
#include "PDF/Rect.h"

namespace plx::PDF {

namespace {

// Coordinates each segment code carries (closepath and unknown codes none).
constexpr size_t CoordsOf(uint8_t code) {
    switch (code) {
    case Element::e_moveto:
    case Element::e_lineto:
        return 2;
    case Element::e_cubicto:
        return 6;
    case Element::e_conicto:
    case Element::e_rect:
        return 4;
    default:
        return 0;
    }
}

// Grows the box in place. A NaN coordinate compares false in both min and max, so it leaves the
// box as it was.
inline void TakeIn(double x, double y, double& x1, double& y1, double& x2, double& y2) {
    x1 = std::min(x1, x);
    y1 = std::min(y1, y);
    x2 = std::max(x2, x);
    y2 = std::max(y2, y);
}

} // namespace

bool CalcPathBBox(const double* coords, size_t count, double& x1, double& y1, double& x2,
                  double& y2, const uint8_t* types, const uint8_t* types_end) {
    // An inside-out box: the first point taken in replaces both corners, whatever its sign.
    x1 = y1 = 1e300;
    x2 = y2 = -1e300;
    if (types == types_end) return false;
    size_t i = 0;
    for (const uint8_t* t = types; t != types_end; ++t) {
        const size_t need = CoordsOf(*t);
        // As i grows only by a need that passed this test, it never exceeds count and the unsigned
        // difference cannot wrap.
        if (need > count - i) return false;
        if (*t == Element::e_rect) {
            TakeIn(coords[i], coords[i + 1], x1, y1, x2, y2);
            // Width and height may be negative, so the far corner can lie left of or below the
            // first: 10 20 -5 8 takes in (10, 20) and (5, 28), giving the box 5 20 10 28.
            TakeIn(coords[i] + coords[i + 2], coords[i + 1] + coords[i + 3], x1, y1, x2, y2);
        } else {
            // Control points of curves count like end points, so the box encloses the curve but
            // may be larger than it.
            for (size_t k = 0; k < need; k += 2)
                TakeIn(coords[i + k], coords[i + k + 1], x1, y1, x2, y2);
        }
        i += need;
    }
    // A path of closepath codes alone gets here with the box untouched and gives false.
    return x1 != 1e300 && y1 != 1e300;
}

bool IsRectilinearPath(const double* coords, size_t count, const uint8_t* types,
                       size_t type_count) {
    if (type_count == 0) return false;
    // (cx, cy) is the current point, (sx, sy) the start of the subpath that a closepath returns
    // to.
    double cx = 0, cy = 0, sx = 0, sy = 0;
    size_t i = 0;
    for (size_t t = 0; t < type_count; ++t) {
        switch (types[t]) {
        case Element::e_moveto:
            if (count - i < 2) return false;
            sx = cx = coords[i];
            sy = cy = coords[i + 1];
            i += 2;
            break;
        case Element::e_lineto:
            if (count - i < 2) return false;
            // One coordinate must stay exactly the same, with no tolerance: from (10, 20) a line
            // to (10, 50) passes, one to (11, 50) fails.
            if (coords[i] != cx && coords[i + 1] != cy) return false;
            cx = coords[i];
            cy = coords[i + 1];
            i += 2;
            break;
        case Element::e_cubicto:
        case Element::e_conicto:
            return false;
        case Element::e_rect:
            if (count - i < 4) return false;
            // Only the corner matters here, as the current point and subpath start; the sides of a
            // rectangle run along the axes whatever its size.
            sx = cx = coords[i];
            sy = cy = coords[i + 1];
            i += 4;
            break;
        case Element::e_closepath:
            // The closing edge is a line too: after (0, 0), (10, 0), (10, 5) it would be slanted,
            // so the path fails.
            if (cx != sx && cy != sy) return false;
            break;
        default:
            break;
        }
    }
    return true;
}

void TransformBoxCorners(const Common::Matrix2D& m, Rect& out, double x1, double y1, double x2,
                         double y2) {
    // All four corners are needed: turned by 45 degrees, the opposite corners (0, 0) and (1, 1) of
    // a unit square land on one vertical line and alone would give a box of no width.
    double xs[4] = {x1, x1, x2, x2};
    double ys[4] = {y1, y2, y2, y1};
    for (int k = 0; k < 4; ++k) m.Mult(xs[k], ys[k]);
    out.x1 = std::min({xs[0], xs[1], xs[2], xs[3]});
    out.y1 = std::min({ys[0], ys[1], ys[2], ys[3]});
    out.x2 = std::max({xs[0], xs[1], xs[2], xs[3]});
    out.y2 = std::max({ys[0], ys[1], ys[2], ys[3]});
}

CharIterator MakeCharIterator(const std::vector<double>& positions,
                              const std::vector<uint32_t>& code_lengths, const uint8_t* text,
                              uint32_t text_len) {
    CharIterator it;
    it.m_count = static_cast<uint32_t>(positions.size() / 2);
    it.mp_pos = positions.empty() ? nullptr : positions.data();
    it.mp_code_len = code_lengths.empty() ? nullptr : code_lengths.data();
    it.mp_text = text;
    it.m_text_len = text_len;
    // An empty run has no first code to load.
    if (it.m_count != 0) it.LoadCurrent();
    return it;
}

void ApplyPosAdjustment(const Element& element, double& x, double& y, const GState& gstate,
                        bool horizontal, double hscale) {
    const double adjustment = element.GetPosAdjustment();
    if (adjustment == 0) return;
    // The adjustment is in thousandths of the font size and is subtracted: 120 at size 10 moves
    // the pen back by 1.2.
    const double d = gstate.GetFontSize() * adjustment * 0.001;
    if (horizontal)
        x -= d * hscale;
    else
        y -= d;
}

double CalcTextRunMetrics(const Element& element, const Font& font, std::vector<double>& positions,
                          std::vector<uint32_t>& code_lengths, double& end_x, double& end_y,
                          double start_x, double start_y, bool& cut) {
    cut = false;
    end_x = start_x;
    end_y = start_y;
    positions.clear();
    code_lengths.clear();
    const GState& gs = *element.GetGState();
    const double rise = gs.GetTextRise();
    const Font::Type kind = font.GetType();
    const bool horizontal = font.IsHorizontalMode();
    const double size = gs.GetFontSize();
    // Brings glyph widths to text space. Type 3 widths go through the font's own matrix, the
    // others are thousandths: at size 12 a width of 500 gives 500 * 0.012 = 6.
    const double s = kind == Font::e_Type3 ? size * font.GetType3FontMatrix().m_a : size * 0.001;
    const double tc = gs.GetCharSpacing();
    const double tw = gs.GetWordSpacing();
    const double hscale = gs.GetHorizontalScale() / 100;
    // Moves the pen before the first glyph, so the adjustment shows in the positions and the end
    // point but not in the returned total.
    ApplyPosAdjustment(element, end_x, end_y, gs, horizontal, hscale);

    const uint8_t* bytes = element.GetTextData();
    const uint32_t n = element.GetTextDataSize();
    double total = 0;
    if (kind != Font::e_Type0) {
        // One code per byte: the positions are sized once and written in place.
        cut = n > kMaxRunCodes;
        const uint32_t count = cut ? kMaxRunCodes : n;
        positions.resize(size_t(count) * 2);
        double* out = positions.data();
        const double y = end_y + rise;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t c = bytes[i];
            // Horizontal scaling applies to the spacing as well as to the width: a space 6 wide
            // with character spacing 0.5, word spacing 2 and a scale of 50 percent advances (6 +
            // 0.5 + 2) * 0.5 = 4.25.
            const double advance = (font.GetWidth(c) * s + tc + (c == 32 ? tw : 0)) * hscale;
            out[2 * i] = end_x;
            out[2 * i + 1] = y;
            end_x += advance;
            total += advance;
        }
        return total;
    }

    FontImpl* impl = font.GetImpl();
    const Font descendant = font.GetDescendant();
    for (uint32_t i = 0; i < n;) {
        if (code_lengths.size() == kMaxRunCodes) {
            cut = true;
            break;
        }
        uint32_t code = 0;
        uint32_t cid = 0;
        const int32_t left = static_cast<int32_t>(n - i);
        int32_t used = impl->MapToCID(bytes + i, left, code, cid);
        // Every code moves the walk on and stays within the bytes, whatever the CMap says.
        used = used < 1 ? 1 : (used > left ? left : used);
        code_lengths.push_back(static_cast<uint32_t>(used));
        // Word spacing goes to the one-byte code 32 only; a two-byte code with the value 32 gets
        // none.
        const double spacing = tc + (code == 32 && used == 1 ? tw : 0);
        double advance;
        if (horizontal) {
            advance = (descendant.GetWidth(cid) * s + spacing) * hscale;
            positions.push_back(end_x);
            positions.push_back(end_y + rise);
            end_x += advance;
        } else {
            double vx = 0;
            double vy = 0;
            // Vertical writing leaves out the horizontal scale. (vx, vy) is the offset from the
            // glyph's horizontal origin to its vertical one, hence subtracted from the pen to
            // place the glyph.
            advance = descendant.GetVerticalAdvance(cid, vx, vy) * s + spacing;
            positions.push_back(end_x - vx * s);
            positions.push_back(end_y - vy * s);
            end_y += advance;
        }
        total += advance;
        i += static_cast<uint32_t>(used);
    }
    return total;
}

bool IsClippingElement(Element& element) {
    switch (element.GetType()) {
    case Element::e_path:
        return element.IsClippingPath();
    case Element::e_text:
        return element.GetGState()->GetTextRenderMode() >= 4 &&
               element.GetGState()->GetTextRenderMode() <= 7;
    default:
        return false;
    }
}

bool IsPaintingElement(Element& element) {
    switch (element.GetType()) {
    case Element::e_path:
        return element.IsStroked() || element.IsFilled();
    case Element::e_text: {
        const int32_t mode = element.GetGState()->GetTextRenderMode();
        // Modes 4 to 6 paint and clip, so such text also passes IsClippingElement.
        return mode >= 0 && mode <= 6 && mode != 3;
    }
    case Element::e_image:
    case Element::e_inline_image:
    case Element::e_shading:
    case Element::e_form:
        return true;
    default:
        return false;
    }
}

} // namespace plx::PDF
