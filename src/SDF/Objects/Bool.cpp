/*
 * Implements the boolean object, whose value is written as a bare keyword and can be changed in
 * place.
 */
#include "SDF/Objects/Bool.h"

#include "Filters/FilterWriter.h"
#include "SDF/Objects/ObjHasher.h"
#include "SDF/Objects/ObjVisitor.h"

namespace plx::SDF {

void Bool::Accept(ObjVisitor& visitor) {
    visitor.VisitBool(*this);
}

Obj* Bool::Clone() const {
    return new Bool(m_value != 0);
}

void Bool::Write(Filters::FilterWriter& writer) {
    if (m_value)
        writer.WriteBuffer("true", 4);
    else
        writer.WriteBuffer("false", 5);
}

void Bool::SetBool(bool value) {
    m_value = value;
    // Reported even when the new value equals the old one.
    SetModified(true, nullptr);
}

uint32_t Bool::Hash() const {
    ObjHasher h;
    h.AddWord(e_bool);
    h.AddWord(m_value ? 1 : 0);
    return h.Digest();
}

} // namespace plx::SDF
