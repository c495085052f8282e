#pragma once

#include "PDF/Annots/Vec2.h"

namespace plx::PDF::Annots {

// The leader lines of a line annotation from p1 to p2: one across each end point, reaching
// `length` to the right of the line's direction (clockwise) and `extension` to its left,
// each moved `offset` along the line, outwards from its end point. Each is drawn from its `from` to
// its `to` point.
struct LeaderLines {
    Vec2 start_from, start_to, end_from, end_to;

    static LeaderLines Compute(Vec2 p1, Vec2 p2, double length, double extension, double offset);
};

// Where the caption of a line annotation from p1 to p2 goes, and where the two halves of the
// line start (each half runs from its start to its end point: first_start to p1 and
// second_start to p2). The caption is centred on the line, turned with it and moved by the
// caption offsets (`h_offset` along the line, `v_offset` across it). Inline, it sits on the
// line, which is cut open 3 units wider than the text (not at all when the text is longer
// than the line); on top, it sits 4 units above the line, whose halves meet in the middle.
struct CaptionLayout {
    Vec2 origin;       // the start of the text's baseline
    double angle = 0;  // the line's direction, in radians
    Vec2 first_start;  // start of the half that ends at p1
    Vec2 second_start; // start of the half that ends at p2

    // `text_width` and `text_height` are the measured caption box; p1 and p2 must differ.
    static CaptionLayout Compute(Vec2 p1, Vec2 p2, double text_width, double text_height, bool top,
                                 double h_offset, double v_offset);
};

} // namespace plx::PDF::Annots
