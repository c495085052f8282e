#pragma once

#include <cstdint>

#include "PDF/Annots/LineEnding.h"
#include "PDF/Annots/Markup.h"
#include "PDF/Point.h"

namespace plx::PDF::Annots {

// The annotation class of Subtype /Line: a line between the two points of L, each end in
// a shape of LE, with optional leader lines (LL, LLE, LLO) and an optional caption (Cap,
// CP, CO) of the annotation's Contents. Polylines and polygons derive from it for its
// ending styles.
//
// The accessors raise "Operation on invalid object" for an invalid annotation; a number
// (or, in LE, a name) expected where another kind of object stands raises the object
// model's error.
class Line : public Markup {
public:
    using EndingStyle = LineEnding::Style;
    using enum LineEnding::Style;
    enum CapPos : int32_t { e_Inline = 0, e_Top = 1 };

    // A Line dictionary without L gets L [0 0 0 0] (and a rectangle that holds the origin);
    // other subtypes and invalid objects are left as they are.
    explicit Line(SDF::Obj* dict = nullptr);

    // (L[0], L[1]); (-1, -1) when L is not an array of at least two numbers.
    Point GetStartPoint() const;
    // Changes L[0] and L[1], or puts L [x y 0 0] when L has fewer than two entries; Rect
    // grows to hold the point.
    void SetStartPoint(const Point& p);
    // (L[2], L[3]), or (L[2], 0) for an L of three entries. Raises "Line annotation does
    // not have a correct L entry, which is required." (condition "false") when L is
    // missing, not an array or shorter.
    Point GetEndPoint() const;
    // Changes L[2] and L[3]; an L of two or three entries is replaced by its first two
    // entries and the point, a missing or shorter L by [0 0 x y]. Rect grows to hold the
    // point.
    void SetEndPoint(const Point& p);

    // LE[0] and LE[1]; e_None when missing, e_Unknown for a name not listed.
    EndingStyle GetStartStyle() const;
    EndingStyle GetEndStyle() const;
    // LL, LLE and LLO; 0 when missing.
    double GetLeaderLineLength() const;
    double GetLeaderLineExtensionLength() const;
    double GetLeaderLineOffset() const;
    // Cap; false when missing.
    bool GetShowCaption() const;
    // e_Top when CP is the name Top, else e_Inline.
    CapPos GetCaptionPosition() const;
    // CO[0] and CO[1]; 0 when missing.
    double GetTextHOffset() const;
    double GetTextVOffset() const;

    // Stores the new rectangle and maps both points from the old rectangle onto it.
    void ChangeRectImpl(const Rect& rect) override;
    // The line in two halves from its middle (opened for an inline caption), each with its
    // ending; leader lines and the caption when asked for. Rect grows to hold what is
    // drawn. Nothing is drawn without C or when the two points coincide.
    void RefreshAppearanceImpl() override;
};

} // namespace plx::PDF::Annots
