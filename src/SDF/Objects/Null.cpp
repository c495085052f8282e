/*
 * Gives the null object its visiting, copying, writing and hashing, all without any stored value.
 */
#include "SDF/Objects/Null.h"

#include "Filters/FilterWriter.h"
#include "SDF/Objects/ObjHasher.h"
#include "SDF/Objects/ObjVisitor.h"

namespace plx::SDF {

void Null::Accept(ObjVisitor& visitor) {
    visitor.VisitNull(*this);
}

Obj* Null::Clone() const {
    return new Null;
}

void Null::Write(Filters::FilterWriter& writer) {
    writer.WriteBuffer("null", 4);
}

uint32_t Null::Hash() const {
    ObjHasher h;
    // The kind code is the whole input, so nulls hash alike.
    h.AddWord(e_null);
    return h.Digest();
}

} // namespace plx::SDF
