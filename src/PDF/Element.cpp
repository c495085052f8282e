/*
 * Holds the parts of a content element that can be computed from its virtual getters alone: mask
 * lookups, bounding boxes and conversion between text and character codes. The box calculation
 * chooses a helper by element type; each helper builds a box in the element's own space and
 * carries it through the CTM. Stroke width is added before that step for paths and after it for
 * text, so the two compute the growth differently.
 */
#include "PDF/Element.h"

#include <cmath>

#include "Common/UString.h"
#include "PDF/Content/ElementGeometry.h"
#include "PDF/Font.h"
#include "PDF/Content/GState.h"
#include "PDF/Rect.h"
#include "SDF/Objects/MatrixFromObj.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

namespace {

// The width by which a stroke widens a box (each side moves by half of it): the line width,
// times the miter limit for miter joins where `allow_miter`; 0 for a hairline.
double StrokeGrowth(const GState& gs, bool allow_miter) {
    double w = gs.GetLineWidth();
    if (w <= 0) return 0;
    const double m = gs.GetMiterLimit();
    // As w is positive here, the test holds just for a miter limit above 1, so a smaller limit
    // cannot shrink the box. A width of 2 with limit 10 gives 20, which is 10 on each side.
    if (allow_miter && gs.GetLineJoin() == GState::e_miter_join && m * w > w) w *= m;
    return w;
}

void Grow(Rect& box, double amount) {
    box.x1 -= amount;
    box.y1 -= amount;
    box.x2 += amount;
    box.y2 += amount;
}

bool PathBBox(const Element& el, Rect& box) {
    const int32_t type_count = el.GetPathTypesCount();
    const uint8_t* types = el.GetPathTypes();
    const double* points = el.GetPathPoints();
    const size_t point_count = static_cast<size_t>(el.GetPathPointCount());
    double x1, y1, x2, y2;
    if (type_count <= 0 ||
        !CalcPathBBox(points, point_count, x1, y1, x2, y2, types, types + type_count)) {
        box = Rect(0, 0, 0, 0);
        return false;
    }
    const GState& gs = *el.GetGState();
    bool hairline = false;
    if (el.IsStroked()) {
        // A single segment has no joins, and the mitred corners of a rectilinear path reach no
        // further than half the line width along each axis. Neither needs the miter limit, which
        // would make the box far too large.
        const bool single_line =
            type_count == 2 && types[0] == Element::e_moveto && types[1] == Element::e_lineto;
        const bool allow_miter =
            !single_line &&
            !IsRectilinearPath(points, point_count, types, static_cast<size_t>(type_count));
        const double w = StrokeGrowth(gs, allow_miter);
        if (w > 0) {
            x1 -= w * 0.5;
            y1 -= w * 0.5;
            x2 += w * 0.5;
            y2 += w * 0.5;
        } else {
            hairline = true;
        }
    }
    // The stroke was added in user space, so the CTM scales it together with the path.
    TransformBoxCorners(el.GetCTM(), box, x1, y1, x2, y2);
    // A hairline is widened after the transform, so its margin is the same at any scale and a
    // horizontal or vertical line still gets a box with some area.
    if (hairline) Grow(box, 0.001);
    return true;
}

bool TextBBox(const Element& el, Rect& box) {
    const CharIterator it = el.GetCharIterator();
    // Also guards the reads of the first glyph position below.
    if (it.m_count == 0 || el.GetTextLength() == 0) return false;
    const GState& gs = *el.GetGState();
    const Font font = gs.GetFont();
    const double s = gs.GetFontSize();
    const double x0 = it.mp_pos[0];
    const double y0 = it.mp_pos[1];
    Common::Matrix2D to_page = el.GetCTM();
    to_page.Concat(el.GetTextMatrix());

    if (font.GetType() == Font::e_Type3) {
        const Rect font_box = font.GetBBox();
        // A font box without height says nothing about the glyphs, so the run has no box.
        if (font_box.y1 == font_box.y2) return false;
        Common::Matrix2D m(s, 0, 0, s, 0, 0);
        m.Concat(font.GetType3FontMatrix());
        const Rect r = font_box.Transform(m);
        // Positions are x y pairs: with three glyphs the last x is at index 4. The box runs from
        // the left edge of the font box at the first glyph to its right edge at the last one.
        const double xl = it.mp_pos[2 * (it.m_count - 1)];
        box = Rect(x0 + r.x1, y0 + r.y1, xl + r.x2, y0 + r.y2).Transform(to_page);
        return true;
    }

    double asc = font.GetAscent();
    double desc = font.GetDescent();
    // Metrics that nearly coincide would give a flat box, so usual values replace them. They count
    // in thousandths of the font size: at size 12, 950 and -350 put the edges 11.4 above and 4.2
    // below the baseline.
    if (std::fabs(asc - desc) < 1) {
        asc = 950;
        desc = -350;
    }
    double x1, y1, x2, y2;
    if (font.IsHorizontalMode()) {
        x1 = x0;
        x2 = x0 + el.GetTextLength();
        y1 = y0 + desc * s / 1000;
        y2 = y0 + asc * s / 1000;
    } else {
        // Vertical runs advance along y: the glyphs stand one below the other, each an em
        // wide from its horizontal origin.
        double min_x = x0, max_x = x0, min_y = y0, max_y = y0;
        // The first glyph has already seeded the limits.
        for (uint32_t i = 1; i < it.m_count; ++i) {
            const double x = it.mp_pos[2 * i];
            const double y = it.mp_pos[2 * i + 1];
            min_x = std::fmin(min_x, x);
            max_x = std::fmax(max_x, x);
            min_y = std::fmin(min_y, y);
            max_y = std::fmax(max_y, y);
        }
        x1 = min_x;
        x2 = max_x + s;
        y1 = min_y + desc * s / 1000;
        y2 = max_y + asc * s / 1000;
    }
    TransformBoxCorners(to_page, box, x1, y1, x2, y2);

    const int32_t mode = gs.GetTextRenderMode();
    // These are the text rendering modes that stroke the glyphs: stroke, fill and stroke, and the
    // same two with clipping.
    if (mode == 1 || mode == 2 || mode == 5 || mode == 6) {
        const double w = StrokeGrowth(gs, true);
        if (w <= 0) {
            Grow(box, 0.001);
        } else {
            const Common::Matrix2D& ctm = el.GetCTM();
            // The box is already in page space, so the line width needs the scale of the CTM. It
            // is taken as the length of a diagonal unit vector after the transform: a CTM that
            // scales by 2 gives 2, and a growth width of 3 then moves each side by 2 * 3 * 0.5 =
            // 3. The text matrix stays out, because line width is measured in user space.
            constexpr double k = 0.707106781;
            const double fx = ctm.m_a * k + ctm.m_b * k;
            const double fy = ctm.m_c * k + ctm.m_d * k;
            Grow(box, std::sqrt(fx * fx + fy * fy) * w * 0.5);
        }
    }
    return true;
}

bool XObjectBBox(const Element& el, Rect& box) {
    SDF::Obj* obj = el.GetXObject();
    SDF::Obj* bbox = obj ? obj->FindObj(SDF::e_BBox) : nullptr;
    // /BBox is optional for a shading, so a well-formed one can end here too, with an empty
    // rectangle and false.
    if (!bbox || !bbox->IsArray() || bbox->Size() < 4) {
        box = Rect(0, 0, 0, 0);
        return false;
    }
    Rect r;
    r.Attach(bbox);
    double x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
    if (SDF::Obj* matrix = obj->FindObj(SDF::e_Matrix)) {
        const Common::Matrix2D m = SDF::MatrixFromObj(matrix);
        m.Mult(x1, y1);
        m.Mult(x2, y2);
    }
    TransformBoxCorners(el.GetCTM(), box, x1, y1, x2, y2);
    return true;
}

} // namespace

// The entries of an inline image allow no mask, so null is answered without a lookup; the same
// holds for the soft mask.
SDF::Obj* Element::GetMask() const {
    if (GetType() == e_inline_image) return nullptr;
    SDF::Obj* xobject = GetXObject();
    return xobject ? xobject->FindObj(SDF::e_Mask) : nullptr;
}

SDF::Obj* Element::GetSoftMask() const {
    if (GetType() == e_inline_image) return nullptr;
    SDF::Obj* xobject = GetXObject();
    return xobject ? xobject->FindObj(SDF::e_SMask) : nullptr;
}

bool Element::GetBBox(Rect& box) const {
    switch (GetType()) {
    case e_path:
        return PathBBox(*this, box);
    case e_text:
        return TextBBox(*this, box);
    case e_image:
    case e_inline_image:
        // With the CTM 200 0 0 100 50 60 the unit square becomes the box 50 60 250 160.
        TransformBoxCorners(GetCTM(), box, 0, 0, 1, 1);
        return true;
    case e_shading:
    case e_form:
        return XObjectBBox(*this, box);
    default:
        box = Rect(0, 0, 0, 0);
        return false;
    }
}

UString Element::GetTextString() const {
    const Font font = GetGState()->GetFont();
    UString text;
    text.Reserve(GetTextDataSize());
    // Room for what one code may map to, such as a ligature that stands for several letters; the
    // size is passed along as the limit.
    char16_t units[10];
    for (CharIterator it = GetCharIterator(), end = GetCharIteratorEnd(); it != end; ++it) {
        uint32_t count = 0;
        font.MapToUnicode(it.m_code, units, 10, count, true);
        text.Append(units, count);
    }
    return text;
}

void Element::SetTextString(const UString& text) {
    const size_t n = text.GetLength();
    std::vector<uint8_t> bytes(n * 2);
    const char16_t* units = text.CStr();
    // U+20AC becomes the bytes 20 AC. A character outside the basic plane is two units and so
    // takes four bytes.
    for (size_t i = 0; i < n; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(units[i] >> 8);
        bytes[2 * i + 1] = static_cast<uint8_t>(units[i] & 0xFF);
    }
    SetTextData(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void Element::SetTextMatrix(const Common::Matrix2D& mtx) {
    SetTextMatrix(mtx.m_a, mtx.m_b, mtx.m_c, mtx.m_d, mtx.m_h, mtx.m_v);
}

} // namespace plx::PDF
