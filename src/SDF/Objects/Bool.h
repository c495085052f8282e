/*
 * Declares the boolean object, a leaf that holds its value directly and overrides only the boolean
 * part of the general object interface.
 */
#pragma once

#include "SDF/Objects/Obj.h"

namespace plx::SDF {

// A PDF boolean (kind code 1); writes "true" or "false".
class Bool final : public Obj {
public:
    explicit Bool(bool value) : m_value(value) {}

    Type GetType() const override { return e_bool; }
    void Accept(ObjVisitor& visitor) override;
    Obj* Clone() const override;
    void Write(Filters::FilterWriter& writer) override;
    bool IsBool() const override { return true; }
    bool GetBool() const override { return m_value; }
    void SetBool(bool value) override;
    uint32_t Hash() const override;

private:
    // Holds 0 or 1, as it is set only from a bool.
    uint8_t m_value;
};

} // namespace plx::SDF
