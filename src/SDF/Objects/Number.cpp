#include "SDF/Objects/Number.h"

#include <cstring>

#include "Filters/FilterWriter.h"
#include "SDF/Objects/ObjHasher.h"
#include "SDF/Objects/ObjVisitor.h"

namespace plx::SDF {

void Number::Accept(ObjVisitor& visitor) {
    visitor.VisitNumber(*this);
}

Obj* Number::Clone() const {
    return new Number(m_value);
}

void Number::Write(Filters::FilterWriter& writer) {
    writer.WriteDouble(m_value);
}

void Number::SetNumber(double value) {
    m_value = value;
    SetModified(true, nullptr);
}

uint32_t Number::Hash() const {
    ObjHasher h;
    h.AddWord(e_number);
    // The eight bytes of the double, little-endian like the words. Negative zero is fed
    // as zero, since the two compare equal and equal values must hash alike.
    double value = m_value == 0 ? 0.0 : m_value;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    h.AddWord(static_cast<uint32_t>(bits));
    h.AddWord(static_cast<uint32_t>(bits >> 32));
    return h.Digest();
}

} // namespace plx::SDF
