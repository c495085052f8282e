#pragma once

#include "PDF/Annots/PolyLine.h"

namespace plx::PDF::Annots {

// The annotation class of Subtype /Polygon: the vertices of Vertices joined into one
// closed path, stroked with C and filled with IC. It takes the vertices and the rectangle
// change of PolyLine.
class Polygon : public PolyLine {
public:
    using PolyLine::PolyLine;

    // Always a new stream; Rect grows to hold the path. Nothing is drawn for fewer than
    // two vertices.
    void RefreshAppearanceImpl() override;
};

} // namespace plx::PDF::Annots
