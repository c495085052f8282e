/*
 * Draws one segment of a line together with the shape at its far end, as path elements. FromName
 * turns a PDF name into a Style, and DrawLineEnding switches on it: closed and reversed shapes
 * stop the segment short of the end point, the others run it to that point. PathPen traces the
 * outline from the line's angle and one size. After the switch come the fill and stroke flags, the
 * bounding box and the write. The element belongs to the caller's builder, so its former path is
 * lost and its flags outlast the call.
 */
#include "PDF/Annots/LineEnding.h"

#include <cmath>

#include "Common/EnumNameMappers.h"
#include "PDF/ElementBuilder.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/ElementWriterImpl.h"

namespace plx::PDF::Annots {

namespace {

constexpr double kPi = LineEnding::kPi;
constexpr double kHalfPi = LineEnding::kHalfPi;
constexpr double k45 = LineEnding::k45;
constexpr double k30 = LineEnding::k30;

// Where the builder's element draws the path of one ending, relative to the point it
// reached last.
class PathPen {
public:
    explicit PathPen(ElementBuilderImpl& el) : m_el(el) {}
    void MoveTo(Vec2 p) {
        m_el.MoveTo(p.x, p.y);
        // LineBy starts from this point, so a path step that bypasses the pen must not be followed
        // by LineBy.
        m_at = p;
    }
    void LineTo(Vec2 p) {
        m_el.LineTo(p.x, p.y);
        m_at = p;
    }
    void LineBy(Vec2 d) { LineTo(m_at + d); }

private:
    ElementBuilderImpl& m_el;
    Vec2 m_at;
};

} // namespace

LineEnding::Style LineEnding::FromName(std::string_view name) {
    // The table's number is cast without a check, so the enumerators must keep the table's
    // numbering.
    return static_cast<Style>(LineEndingNames().GetType(name));
}

Rect DrawLineEnding(Vec2 from, Vec2 to, double width, LineEnding::Style style,
                    ElementBuilder& builder, ElementWriterImpl& writer, bool fill) {
    ElementBuilderImpl& el = builder.GetElement();
    const double a = std::atan2(to.y - from.y, to.x - from.x);
    // The opposite direction, from the end point back along the line. kPi is slightly below pi, so
    // a line pointing exactly left takes the first branch and gets an angle near 0.
    const double b = a > kPi ? a - kPi : a + kPi;
    // Width 1 on a segment of 100 gives min(7, 70) = 7; on a segment of 5 it gives min(7, 3.5) =
    // 3.5.
    const double size = std::fmin(5 * width + 2, 0.7 * (to - from).Length());
    const auto dir = Vec2::Dir;

    el.ResetElement();
    PathPen pen(el);
    pen.MoveTo(from);
    // Open shapes are never filled; a plain segment keeps whatever fill flag was set last.
    int fill_flag = -1;
    switch (style) {
    case LineEnding::e_Square: {
        // The middle of the near side. For a line to (100, 0) with size 7 the corners are (93,
        // -3.5), (100, -3.5), (100, 3.5) and (93, 3.5), and the last step returns to (93, 0).
        const Vec2 c = to + size * dir(b);
        pen.LineTo(c);
        pen.LineTo(c + (size / 2) * dir(a - kHalfPi));
        pen.LineBy(size * dir(a));
        pen.LineBy(size * dir(a + kHalfPi));
        pen.LineBy(size * dir(b));
        pen.LineBy((size / 2) * dir(a - kHalfPi));
        fill_flag = fill;
        break;
    }
    case LineEnding::e_Circle: {
        const double r = 3 * width + 1;
        // The segment stops one diameter short, so the circle's far edge touches the end point:
        // width 1 gives radius 4, a stop 8 units before it and a centre 4 before it.
        pen.LineTo(to + 2 * r * dir(b));
        // The segment is stroked on its own; the circle is a path of its own.
        el.MarkReady();
        el.SetPathFill(false);
        el.SetPathStroke(true);
        writer.WriteElement(el);
        el.ResetElement();
        const Vec2 k = to + r * dir(b);
        pen.MoveTo({k.x + r, k.y});
        builder.PathArcTo(k.x - r, k.y - r, 2 * r, 2 * r, 0, 360);
        fill_flag = fill;
        break;
    }
    case LineEnding::e_Diamond: {
        // The near corner, one diagonal back. With size capped at 0.7 of the length the diagonal
        // is about 0.99 of it, so this corner stays on the segment.
        const Vec2 c = to + (size * std::sqrt(2.0)) * dir(b);
        pen.LineTo(c);
        pen.LineBy(size * dir(a + k45));
        pen.LineBy(size * dir(a - k45));
        pen.LineBy(size * dir(b + k45));
        pen.LineBy(size * dir(b - k45));
        fill_flag = fill;
        break;
    }
    case LineEnding::e_OpenArrow:
        pen.LineTo(to);
        pen.MoveTo(to + size * dir(b + k30));
        pen.LineTo(to);
        pen.LineTo(to + size * dir(b - k30));
        fill_flag = 0;
        break;
    case LineEnding::e_ClosedArrow: {
        // The middle of the base. A height of size * cos 30 and half a base of size / 2 make all
        // three sides equal to size.
        const Vec2 c = to + (size * std::cos(k30)) * dir(b);
        pen.LineTo(c);
        pen.LineTo(c + (size / 2) * dir(a - kHalfPi));
        pen.LineTo(to);
        pen.LineTo(c - (size / 2) * dir(a - kHalfPi));
        pen.LineTo(c);
        fill_flag = fill;
        break;
    }
    case LineEnding::e_Butt:
        pen.LineTo(to);
        pen.MoveTo(to + (size / 1.5) * dir(a - kHalfPi));
        pen.LineTo(to + (size / 1.5) * dir(a + kHalfPi));
        fill_flag = 0;
        break;
    case LineEnding::e_ROpenArrow:
    case LineEnding::e_RClosedArrow: {
        // The tip points back along the line, and the barbs, at 30 degrees to it, end level with
        // the end point.
        const Vec2 c = to + (size * std::cos(k30)) * dir(b);
        pen.LineTo(c);
        pen.LineTo(c + size * dir(a + k30));
        if (style == LineEnding::e_ROpenArrow) {
            pen.MoveTo(c);
            pen.LineTo(c + size * dir(a - k30));
            fill_flag = 0;
        } else {
            pen.LineTo(c + size * dir(a - k30));
            pen.LineTo(c);
            fill_flag = fill;
        }
        break;
    }
    case LineEnding::e_Slash:
        pen.LineTo(to);
        pen.MoveTo(to + (size / 1.5) * dir(a - kHalfPi + k30));
        pen.LineTo(to + (size / 1.5) * dir(a + kHalfPi + k30));
        fill_flag = 0;
        break;
    default:
        pen.LineTo(to);
        break;
    }

    el.MarkReady();
    if (fill_flag >= 0) el.SetPathFill(fill_flag != 0);
    el.SetPathStroke(true);
    Rect box;
    el.GetBBox(box);
    writer.WriteElement(el);
    return box;
}

} // namespace plx::PDF::Annots
