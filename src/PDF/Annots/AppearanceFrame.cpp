/*
 * Carries one appearance regeneration from opening the stream to storing it in the annotation. The
 * builder refills a single element for each path and the writer sends it to the stream, so a path
 * must be written before the next one is begun. Finishing ends the writer, which yields the stream
 * to be stamped and stored.
 */
#include "PDF/Annots/AppearanceFrame.h"

#include "Common/Exception.h"
#include "PDF/Annot.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Annots {

AppearanceFrame::AppearanceFrame(Annot& annot, bool reuse) : m_annot(annot) {
    // The appearance found may be something other than a stream; the frame then starts a new one.
    SDF::Obj* existing = reuse ? annot.GetAppearance() : nullptr;
    if (existing && existing->IsStream()) {
        m_writer.Begin(existing);
        return;
    }
    SDF::SDFDoc* doc = annot.GetSDFObj()->GetDoc();
    PLX_VERIFY(doc, "%s", "The annotation belongs to no document");
    m_writer.Begin(*doc);
}

GState& AppearanceFrame::BeginState() {
    ElementBuilderImpl& el = BeginPath();
    // This path exists only to give the element a graphics state to set. WriteState sends the
    // state changes alone, so the path itself is not painted.
    el.MoveTo(0, 0);
    el.LineTo(0, 0);
    el.MarkReady();
    return *el.GetGState();
}

void AppearanceFrame::WriteState() {
    ElementBuilderImpl& el = Element();
    m_writer.WriteGStateChanges(el, *el.GetGState());
}

ElementBuilderImpl& AppearanceFrame::BeginPath() {
    m_builder.PathBegin();
    return Element();
}

Rect AppearanceFrame::WritePath(bool stroke, bool fill) {
    m_builder.PathEnd();
    ElementBuilderImpl& el = Element();
    el.SetPathStroke(stroke);
    el.SetPathFill(fill);
    el.SetWindingFill(true);
    Rect box;
    el.GetBBox(box);
    m_writer.WriteElement(el);
    return box;
}

SDF::Obj* AppearanceFrame::Finish() {
    // Rect is read here and not at construction, so a rectangle changed during drawing still sets
    // the form box.
    return Finish(m_annot.GetRect());
}

SDF::Obj* AppearanceFrame::Finish(const Rect& bbox) {
    SDF::Obj* stream = Annot::AddDefaultApp(m_writer.End(), bbox);
    m_annot.SetAppearance(stream);
    return stream;
}

} // namespace plx::PDF::Annots
