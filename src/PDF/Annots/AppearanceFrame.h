#pragma once

#include "PDF/ElementBuilder.h"
#include "PDF/ElementWriter.h"
#include "PDF/Rect.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {
class Annot;
class ElementBuilderImpl;
class GState;
} // namespace plx::PDF

namespace plx::PDF::Annots {

// The frame of the appearance generators that draw through content elements: one builder
// and one writer made for one regeneration, the shared graphics state set once on a first,
// degenerate element, then one element per shape, and at the end the stream stamped as a
// form XObject over the annotation's rectangle and stored as its normal appearance.
//
//   AppearanceFrame frame(annot);
//   GState& gs = frame.BeginState();      // set line width, colours, opacity ...
//   frame.WriteState();
//   ElementBuilderImpl& path = frame.BeginPath();
//   path.MoveTo(x1, y1);
//   path.LineTo(x2, y2);
//   frame.WritePath(true, false);         // stroke, no fill
//   frame.Finish();
//
// The annotation is borrowed for the frame's life. Raises "Operation on invalid object"
// for an invalid annotation, and the object model's error when a new stream is needed and
// the annotation belongs to no document.
class AppearanceFrame {
public:
    // Begins on the annotation's normal appearance (whose content is replaced) or, when it
    // has none or `reuse` is false, on a new stream of its document.
    explicit AppearanceFrame(Annot& annot, bool reuse = true);
    AppearanceFrame(const AppearanceFrame&) = delete;
    AppearanceFrame& operator=(const AppearanceFrame&) = delete;

    ElementBuilder& Builder() { return m_builder; }
    ElementWriter& Writer() { return m_writer; }
    // The builder's element (the one every operation refills).
    ElementBuilderImpl& Element() { return m_builder.GetElement(); }

    // Makes the degenerate first element (move to and line to (0, 0)) and answers its
    // graphics state, for the caller to set what the shapes share.
    GState& BeginState();
    // Writes only the graphics-state changes of that first element.
    void WriteState();

    // Resets the element for a new path, built through the answer.
    ElementBuilderImpl& BeginPath();
    // Marks the path built since BeginPath complete, sets its paint and writes it; answers
    // its bounding box (all zero for a path without points).
    Rect WritePath(bool stroke, bool fill);

    // Ends the writer, stamps the stream with the annotation's rectangle as it now stands
    // (normalised), stores it as the normal appearance without a state name and answers
    // it.
    SDF::Obj* Finish();
    // The same with the given form box in place of the rectangle.
    SDF::Obj* Finish(const Rect& bbox);

private:
    Annot& m_annot;
    ElementBuilder m_builder;
    ElementWriter m_writer;
};

} // namespace plx::PDF::Annots
