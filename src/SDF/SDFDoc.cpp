#include "SDF/SDFDoc.h"

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "SDF/Dict.h"
#include "SDF/DocImpl.h"

namespace plx::SDF {

SDFDoc::SDFDoc() : mp_impl(new DocImpl(this)) {}

SDFDoc::SDFDoc(std::unique_ptr<Filters::Filter> input, bool check_root)
    : mp_impl(new DocImpl(this, std::move(input), check_root, 0)) {}

SDFDoc::~SDFDoc() {
    delete mp_impl;
}

Obj* SDFDoc::GetTrailer() const {
    return mp_impl->GetTrailer();
}

Indirect* SDFDoc::GetObj(uint32_t num) const {
    return mp_impl->GetObj(num);
}

Indirect* SDFDoc::CreateIndirectDict() {
    return mp_impl->AddObj(new Dict());
}

bool SDFDoc::IsModified() const {
    return mp_impl->IsModified();
}

} // namespace plx::SDF
