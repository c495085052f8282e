#pragma once

#include "SDF/Objects/Obj.h"

namespace plx::SDF {

// The PDF null object (kind code 0); writes "null".
class Null final : public Obj {
public:
    Null() = default;

    Type GetType() const override { return e_null; }
    void Accept(ObjVisitor& visitor) override;
    Obj* Clone() const override;
    void Write(Filters::FilterWriter& writer) override;
    bool IsNull() const override { return true; }
    uint32_t Hash() const override;
};

} // namespace plx::SDF
