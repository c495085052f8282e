#pragma once

#include <cstdint>
#include <string>

#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"

namespace plx::test {

// A document with nothing changed is copied as read by a save without flags, and gets an
// empty update: with its catalog marked changed every save writes, a full one every object
// anew and an update a section of its own after the file's. The save checks and their
// program use this so that what they measure is the writer.
inline void MarkCatalogChanged(SDF::DocImpl& doc) {
    SDF::Obj* root = doc.GetRoot();
    if (!root) return;
    SDF::Indirect* entry =
        root->IsIndirect() ? static_cast<SDF::Indirect*>(root) : root->GetOwner();
    if (entry) entry->SetModified(true);
}

// The header of a full save with `flags`: the file's own, raised to 1.5 when object streams
// are written.
inline std::string SaveHeader(const SDF::DocImpl& doc, uint32_t flags) {
    std::string header = doc.GetHeader().empty() ? "%PDF-1.7" : doc.GetHeader();
    const bool compress = !(flags & SDF::SDFDoc::e_no_object_streams);
    if (compress && header.compare(0, 5, "%PDF-") == 0 && header.substr(5) < "1.5")
        header = "%PDF-1.5";
    return header;
}

} // namespace plx::test
