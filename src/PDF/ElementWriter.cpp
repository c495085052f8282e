/*
 * Passes writing calls to the ElementWriterImpl that the constructor allocates and the destructor
 * deletes, keeping no state of its own between Begin and End.
 */
#include "PDF/ElementWriter.h"

#include "PDF/Content/ElementWriterImpl.h"

namespace plx::PDF {

ElementWriter::ElementWriter() : mp_impl(new ElementWriterImpl()) {}

ElementWriter::~ElementWriter() {
    delete mp_impl;
}

void ElementWriter::Begin(SDF::SDFDoc& doc, uint32_t placement) {
    mp_impl->Begin(doc, placement);
}

void ElementWriter::Begin(SDF::Obj* stream) {
    mp_impl->Begin(stream);
}

void ElementWriter::Begin(Page page, Placement placement) {
    // The cast carries the number over unchanged, so 0 (behind), 1 (in front) and 2 (instead) must
    // mean the same in ElementWriterImpl::Placement.
    mp_impl->Begin(page, static_cast<ElementWriterImpl::Placement>(placement));
}

void ElementWriter::WriteElement(Element& element) {
    mp_impl->WriteElement(element);
}

void ElementWriter::WritePlacedElement(Element& element) {
    mp_impl->WritePlacedElement(element);
}

void ElementWriter::WriteGStateChanges(Element& element, GState& gs, bool reset_transform) {
    mp_impl->WriteGStateChanges(element, element.GetType(), gs, reset_transform);
}

SDF::Obj* ElementWriter::End() {
    return mp_impl->End();
}

} // namespace plx::PDF
