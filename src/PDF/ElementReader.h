#pragma once

#include <memory>
#include <vector>

#include "PDF/Content/ContentNote.h"
#include "PDF/Content/IElementReader.h"
#include "PDF/Content/ShadowElement.h"

namespace plx::PDF {

class ElementReaderImpl;

// The content reader that callers construct: reads the elements of a page (or of a content
// stream with resources) one at a time, entering nested levels on request.
//
//   ElementReader reader;
//   reader.Begin(page);
//   while (Element* el = reader.Next()) { ... if (el->GetType() == Element::e_form) {
//       reader.FormBegin(); ... reader.End(); } }
//   reader.End();
//
// It owns one ElementReaderImpl and forwards every operation to it. In shadow mode Next and
// Current answer a ShadowElement over the reader's element, so that a caller may change
// what it receives without disturbing the reader; shadow mode is off when the reader is
// made. Elements answered are valid until the next Next, Current, End or Begin.
class ElementReader final : public IPDFElementReader {
public:
    ElementReader();
    ElementReader(const ElementReader&) = delete;
    ElementReader& operator=(const ElementReader&) = delete;
    ~ElementReader() override;

    void SetShadowMode(bool on) { m_shadow_mode = on; }
    // After Begin on a stream: a further resource dictionary, searched after the stream's
    // own /Resources and before those given to Begin (ElementReaderImpl::AddResources).
    void AddResources(SDF::Obj* resources);

    Element* Next() override;
    Element* Current() override;
    void FormBegin() override;
    void SoftMaskBegin(bool ignore_transform) override;
    void PatternBegin(GState* gs, bool fill, bool reset_ctm) override;
    void Type3FontBegin(const CharIterator& ch, SDF::Obj* resources) override;
    void TransparencyGroupBegin() override;
    bool End() override;
    bool IsFormEmpty() override;
    Common::Matrix2D GetPatternMatrix(GState* gs, bool fill) override;
    void Begin(SDF::Obj* content_stream, SDF::Obj* resources = nullptr,
               OCContext* context = nullptr, bool ignore_matrix = false) override;
    void Begin(Page page, OCContext* context = nullptr) override;
    GStateChangeIterator ChangesBegin() override;
    GStateChangeIterator ChangesEnd() override;
    bool IsChanged(int32_t attribute) override;
    void ClearChangeList() override;
    const Img::Bitmap* FindCachedImage(const SDF::Obj* xobject) override;

    // The fonts read with stand-ins and the contents cut short since the last Begin
    // (ElementReaderImpl::GetNotes); valid until the next Begin.
    const std::vector<ContentNote>& GetNotes() const;

private:
    Element* Shadow(Element* element);

    std::unique_ptr<ElementReaderImpl> mp_impl;
    ShadowElement m_shadow;
    bool m_shadow_mode = false;
};

} // namespace plx::PDF
