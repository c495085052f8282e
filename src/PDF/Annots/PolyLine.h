#pragma once

#include <cstdint>

#include "PDF/Annots/Line.h"

namespace plx::PDF::Annots {

class AppearanceFrame;

// The annotation class of Subtype /PolyLine: a chain of the vertices of Vertices (x y
// pairs), drawn as an open path whose first and last segments end in the shapes of LE.
// Polygons derive from it for the vertices.
//
// The vertex operations raise "Operation on invalid object" for an invalid annotation and
// the object model's error for a vertex entry that is not a number.
class PolyLine : public Line {
public:
    // A dictionary without Vertices gets Vertices [0 0] (and a rectangle that holds the
    // origin); an invalid object is left as it is.
    explicit PolyLine(SDF::Obj* dict = nullptr);

    // Half the entries of Vertices, rounded down; 0 without Vertices.
    uint32_t GetVertexCount() const;
    // Raises "PolyLine::GetVertex(): vertex index out of bounds." (condition "false") past
    // the last whole vertex.
    Point GetVertex(uint32_t index) const;
    // Sets vertex `index`, padding Vertices with zeros up to it; Rect grows to hold the
    // point.
    void SetVertex(uint32_t index, const Point& p);

    // Stores the new rectangle and maps every vertex from the old rectangle onto it, both
    // inset by half the border width (see ShapeStyle::InsideBorder). Without vertices
    // nothing changes, not even the rectangle.
    void ChangeRectImpl(const Rect& rect) override;
    // The chain stroked with C: the first and last segments with their endings (filled
    // with IC), the rest as one path. Rect grows to hold it. Nothing is drawn for fewer
    // than two vertices.
    void RefreshAppearanceImpl() override;

protected:
    // Writes the state that every path of the appearance shares: stroked with C, filled
    // (non-zero winding) with IC, the border's line and the opacity.
    void WriteSharedState(AppearanceFrame& frame);
};

} // namespace plx::PDF::Annots
