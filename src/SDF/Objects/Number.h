#pragma once

#include "SDF/Objects/Obj.h"

namespace plx::SDF {

// A PDF number (kind code 2): one double, integers and reals alike. Writes the shortest
// decimal form of FilterWriter::WriteDouble (integral values without a fraction).
class Number final : public Obj {
public:
    explicit Number(double value = 0) : m_value(value) {}

    Type GetType() const override { return e_number; }
    void Accept(ObjVisitor& visitor) override;
    Obj* Clone() const override;
    void Write(Filters::FilterWriter& writer) override;
    bool IsNumber() const override { return true; }
    double GetNumber() const override { return m_value; }
    void SetNumber(double value) override;
    uint32_t Hash() const override;

private:
    double m_value;
};

} // namespace plx::SDF
