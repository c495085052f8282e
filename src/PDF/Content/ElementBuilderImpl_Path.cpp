/*
 * Collects the current path in two lists: m_path_types holds the segment kinds and m_points their
 * numbers, two for a move or line, six for a curve, four for a rectangle and none for a close.
 * Both lists must grow together, or later segments would read the wrong numbers. The current point
 * and the subpath start move on even when PathHasRoom refuses a segment. The painting methods set
 * the flags and hand over the path through Ready.
 */
#include "PDF/Content/ElementBuilderImpl.h"

namespace plx::PDF {

// Makes a path that begins with a line or curve start with a move to the current point.
void ElementBuilderImpl::EnsurePathStart() {
    if (m_path_types.empty() || m_points.empty()) {
        m_path_types.push_back(e_moveto);
        m_points.push_back(m_cur_x);
        m_points.push_back(m_cur_y);
    }
    m_element_type = e_path;
}

bool ElementBuilderImpl::MoveTo(double x, double y) {
    m_element_type = e_path;
    m_start_x = m_cur_x = x;
    m_start_y = m_cur_y = y;
    if (!PathHasRoom()) return true;
    m_path_types.push_back(e_moveto);
    m_points.push_back(x);
    m_points.push_back(y);
    return true;
}

bool ElementBuilderImpl::LineTo(double x, double y) {
    if (m_element_type != e_path) EnsurePathStart();
    if (!PathHasRoom()) {
        m_cur_x = x;
        m_cur_y = y;
        return true;
    }
    m_path_types.push_back(e_lineto);
    m_cur_x = x;
    m_cur_y = y;
    m_points.push_back(x);
    m_points.push_back(y);
    return true;
}

bool ElementBuilderImpl::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    if (m_element_type != e_path) EnsurePathStart();
    if (PathHasRoom()) {
        m_path_types.push_back(e_cubicto);
        m_points.insert(m_points.end(), {x1, y1, x2, y2, x3, y3});
    }
    m_cur_x = x3;
    m_cur_y = y3;
    return true;
}

bool ElementBuilderImpl::CurveToV(double x2, double y2, double x3, double y3) {
    if (m_element_type != e_path) EnsurePathStart();
    if (PathHasRoom()) {
        m_path_types.push_back(e_cubicto);
        // The current point serves as the first control point, so it has to be read before it is
        // updated below. From (0, 0), the operands 1 2 3 3 store 0 0 1 2 3 3.
        m_points.insert(m_points.end(), {m_cur_x, m_cur_y, x2, y2, x3, y3});
    }
    m_cur_x = x3;
    m_cur_y = y3;
    return true;
}

bool ElementBuilderImpl::CurveToY(double x1, double y1, double x3, double y3) {
    if (m_element_type != e_path) EnsurePathStart();
    if (PathHasRoom()) {
        m_path_types.push_back(e_cubicto);
        // The end point doubles as the second control point.
        m_points.insert(m_points.end(), {x1, y1, x3, y3, x3, y3});
    }
    m_cur_x = x3;
    m_cur_y = y3;
    return true;
}

bool ElementBuilderImpl::Rect(double x, double y, double w, double h) {
    m_element_type = e_path;
    m_start_x = m_cur_x = x;
    m_start_y = m_cur_y = y;
    if (!PathHasRoom()) return true;
    m_path_types.push_back(e_rect);
    // Stored as origin and size, not as corners; a negative width or height is kept.
    m_points.insert(m_points.end(), {x, y, w, h});
    return true;
}

bool ElementBuilderImpl::ClosePath() {
    if (m_element_type != e_path && !m_path_types.empty()) EnsurePathStart();
    m_cur_x = m_start_x;
    m_cur_y = m_start_y;
    // An empty path or one just closed gets no further close segment, though the current point has
    // already returned to the start.
    if (m_path_types.empty() || m_path_types.back() == e_closepath) return true;
    if (PathHasRoom()) m_path_types.push_back(e_closepath);
    return true;
}

bool ElementBuilderImpl::ClosePathElement() {
    ClosePath();
    m_stroke = m_fill = m_winding_fill = true;
    return Ready(e_path);
}

bool ElementBuilderImpl::ClosePathElementEvenOdd() {
    ClosePath();
    m_stroke = m_fill = true;
    m_winding_fill = false;
    return Ready(e_path);
}

bool ElementBuilderImpl::PaintPath(bool stroke, bool fill, bool winding) {
    m_stroke = stroke;
    m_fill = fill;
    // Without a fill the earlier winding flag stays.
    if (fill) m_winding_fill = winding;
    return Ready(e_path);
}

bool ElementBuilderImpl::PaintNoPath() {
    m_stroke = m_fill = false;
    return Ready(e_path);
}

// Only notes the clip; the element comes with the painting operator that follows, PaintNoPath
// included.
bool ElementBuilderImpl::SetClip(bool winding) {
    m_clip = true;
    m_clip_winding_fill = winding;
    return true;
}

} // namespace plx::PDF
