/*
 * Forwards the public document calls to the DocImpl that each SDFDoc creates in its constructor
 * and deletes in its destructor. The constructors pass `this` along, so the implementation is
 * given its owning document. New objects are registered through the same DocImpl, which is why
 * callers get entries back and not bare objects.
 */
#include "SDF/SDFDoc.h"


#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "Filters/FilterWriter.h"
#include "SDF/Objects/Dict.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/FileStream.h"
#include "SDF/Objects/Null.h"

namespace plx::SDF {

SDFDoc::SDFDoc() : mp_impl(new DocImpl(this)) {}

SDFDoc::SDFDoc(std::unique_ptr<Filters::Filter> input, bool check_root)
    : mp_impl(new DocImpl(this, std::move(input), check_root, 0)) {}

SDFDoc::~SDFDoc() {
    delete mp_impl;
}

void SDFDoc::Save(Filters::Filter& out, uint32_t flags, ProgressMonitor* progress,
                  const char* header) {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    // The call is virtual, so a derived class that overrides the buffer save also decides what is
    // written here. If it raises, nothing has been written to `out` yet.
    Save(&bytes, &size, flags, progress, header);
    Filters::FilterWriter writer(&out);
    writer.WriteBuffer(bytes, size);
    writer.FlushAll();
}

void SDFDoc::Save(const uint8_t** out, size_t* out_size, uint32_t flags,
                  ProgressMonitor* progress, const char* header) {
    mp_impl->SaveToBuffer(out, out_size, flags, progress, header);
}

void SDFDoc::Save(const UString& path, uint32_t flags, ProgressMonitor* progress,
                  const char* header) {
    mp_impl->Save(path, flags, progress, header);
}

Obj* SDFDoc::GetTrailer() const {
    return mp_impl->GetTrailer();
}

Indirect* SDFDoc::GetObj(uint32_t num) const {
    return mp_impl->GetObj(num);
}

Indirect* SDFDoc::CreateIndirectDict() {
    // AddObj wraps the bare object in a numbered entry; the stream case below hands the DocImpl to
    // FileStream instead.
    return mp_impl->AddObj(new Dict());
}

Indirect* SDFDoc::CreateIndirectNull() {
    return mp_impl->AddObj(new Null());
}

Indirect* SDFDoc::CreateIndirectStream(const uint8_t* data, size_t size,
                                       std::unique_ptr<Filters::Filter> chain) {
    return FileStream::CreateIndirect(*mp_impl, data, size, std::move(chain));
}

bool SDFDoc::IsModified() const {
    return mp_impl->IsModified();
}

void SDFDoc::GenerateFileID(uint8_t out[16]) const {
    mp_impl->GenerateFileID(out);
}

} // namespace plx::SDF
