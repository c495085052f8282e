#pragma once

#include <cstdint>

#include "PDF/Element.h"
#include "PDF/Page.h"

namespace plx::SDF {
class Obj;
class SDFDoc;
} // namespace plx::SDF

namespace plx::PDF {

class ElementWriterImpl;
class GState;

// The element writer that callers construct (see ElementWriterImpl for what it writes and
// where). It owns one ElementWriterImpl and forwards every operation to it.
//
//   ElementBuilder builder;
//   ElementWriter writer;
//   writer.Begin(page, ElementWriter::e_in_front);
//   writer.WriteElement(*builder.CreateTextBegin(font, 12));
//   writer.WriteElement(*builder.CreateTextRun("Hello"));
//   writer.WriteElement(*builder.CreateTextEnd());
//   writer.End();
class ElementWriter {
public:
    enum Placement : uint32_t { e_behind = 0, e_in_front = 1, e_instead = 2 };

    ElementWriter();
    ElementWriter(const ElementWriter&) = delete;
    ElementWriter& operator=(const ElementWriter&) = delete;
    ~ElementWriter();

    void Begin(SDF::SDFDoc& doc, uint32_t placement = e_in_front);
    void Begin(SDF::Obj* stream);
    void Begin(Page page, Placement placement = e_in_front);
    void WriteElement(Element& element);
    void WritePlacedElement(Element& element);
    void WriteGStateChanges(Element& element, GState& gs, bool reset_transform = true);
    // The stream that received the content (borrowed from the document).
    SDF::Obj* End();

    ElementWriterImpl& GetImpl() const { return *mp_impl; }

private:
    ElementWriterImpl* mp_impl;
};

} // namespace plx::PDF
