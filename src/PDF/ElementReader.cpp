/*
 * Hands reading calls to the one ElementReaderImpl made in the constructor, so the reading state
 * lives there and not here. Next and Current pass the answer through Shadow, which gives the
 * caller either the implementation's own element or m_shadow attached to it. Where mp_impl is
 * tested, an empty one turns the call into a no-op or a neutral answer.
 */
#include "PDF/ElementReader.h"

#include "PDF/Content/ElementReaderImpl.h"

namespace plx::PDF {

ElementReader::ElementReader() : mp_impl(std::make_unique<ElementReaderImpl>()) {}

ElementReader::~ElementReader() {
    // reset empties mp_impl before it deletes the implementation, and does so while m_shadow still
    // exists; in the members' own order m_shadow would be destroyed first.
    mp_impl.reset();
}

Element* ElementReader::Shadow(Element* element) {
    // Null passes through unwrapped, so a caller's while loop still stops in shadow mode.
    // Otherwise the one m_shadow is attached anew on each call: the pointer answered is the same
    // each time, and keeping two of them does not keep two elements.
    if (!m_shadow_mode || !element) return element;
    m_shadow.Attach(element);
    return &m_shadow;
}

const std::vector<ContentNote>& ElementReader::GetNotes() const {
    return mp_impl->GetNotes();
}

Element* ElementReader::Next() {
    return mp_impl ? Shadow(mp_impl->Next()) : nullptr;
}

Element* ElementReader::Current() {
    return mp_impl ? Shadow(mp_impl->Current()) : nullptr;
}

void ElementReader::FormBegin() {
    if (mp_impl) mp_impl->FormBegin();
}

void ElementReader::SoftMaskBegin(bool ignore_transform) {
    if (mp_impl) mp_impl->SoftMaskBegin(ignore_transform);
}

void ElementReader::PatternBegin(GState* gs, bool fill, bool reset_ctm) {
    if (mp_impl) mp_impl->PatternBegin(gs, fill, reset_ctm);
}

void ElementReader::Type3FontBegin(const CharIterator& ch, SDF::Obj* resources) {
    if (mp_impl) mp_impl->Type3FontBegin(ch, resources);
}

void ElementReader::TransparencyGroupBegin() {
    if (mp_impl) mp_impl->TransparencyGroupBegin();
}

bool ElementReader::End() {
    return mp_impl ? mp_impl->End() : true;
}

bool ElementReader::IsFormEmpty() {
    return mp_impl ? mp_impl->IsFormEmpty() : true;
}

Common::Matrix2D ElementReader::GetPatternMatrix(GState* gs, bool fill) {
    return mp_impl ? mp_impl->GetPatternMatrix(gs, fill) : Common::Matrix2D();
}

void ElementReader::Begin(SDF::Obj* content_stream, SDF::Obj* resources, OCContext* context,
                          bool ignore_matrix) {
    if (mp_impl) mp_impl->Begin(content_stream, resources, context, ignore_matrix);
}

void ElementReader::Begin(Page page, OCContext* context) {
    if (mp_impl) mp_impl->Begin(page, context);
}

GStateChangeIterator ElementReader::ChangesBegin() {
    return mp_impl ? mp_impl->ChangesBegin() : GStateChangeIterator();
}

GStateChangeIterator ElementReader::ChangesEnd() {
    return mp_impl ? mp_impl->ChangesEnd() : GStateChangeIterator();
}

bool ElementReader::IsChanged(int32_t attribute) {
    return mp_impl ? mp_impl->IsChanged(attribute) : false;
}

void ElementReader::ClearChangeList() {
    if (mp_impl) mp_impl->ClearChangeList();
}

void ElementReader::AddResources(SDF::Obj* resources) {
    if (mp_impl) mp_impl->AddResources(resources);
}

const Img::Bitmap* ElementReader::FindCachedImage(const SDF::Obj* xobject) {
    return mp_impl ? mp_impl->FindCachedImage(xobject) : nullptr;
}

} // namespace plx::PDF
