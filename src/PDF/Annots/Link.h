#pragma once

#include <cstdint>

#include "PDF/Annot.h"
#include "PDF/Point.h"

namespace plx::PDF::Annots {

// The annotation class of Subtype /Link. Its active region may be given as quadrilaterals
// (QuadPoints, eight numbers each, read in the order stored) inside its rectangle; without
// them the rectangle inset by half the border width is the one region. Its appearance is
// its border stroked around each region.
class Link : public Annot {
public:
    using Annot::Annot;

    // QuadPoints' size / 8 (rounded down); 1 when QuadPoints is missing or not an array.
    int32_t GetQuadPointCount() const;
    // Quadrilateral `index` as stored; without at least 8 numbers in QuadPoints the
    // rectangle inset by half the border width, whatever the index. Raises "index out of
    // bounds." for an index past the array.
    QuadPoint GetQuadPoint(int32_t index) const;
    // Writes quadrilateral `index` (padding QuadPoints with zeros up to it).
    void SetQuadPoint(int32_t index, const QuadPoint& quad);

    // Strokes the border around every quadrilateral (only the first edge for the underline
    // style) and grows Rect to the strokes. A border of width 0 leaves the appearance as
    // it is.
    void RefreshAppearanceImpl() override;
    // Carries the quadrilaterals from the old rectangle (inside its border) onto the new
    // one; a new rectangle no larger than the border loses the border.
    void ChangeRectImpl(const Rect& rect) override;
};

} // namespace plx::PDF::Annots
