#pragma once

#include <cstddef>
#include <cstdint>

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

class ColorValue;
class ElementBuilderImpl;

// An operator name of up to three bytes packed into one number, the first byte lowest.
constexpr uint32_t OperatorKey(const char* op) {
    uint32_t key = 0;
    for (int i = 0; i < 3 && op[i]; ++i)
        key |= static_cast<uint32_t>(static_cast<uint8_t>(op[i])) << (8 * i);
    return key;
}

// The graphics- and text-state operators that the content reader and the default-appearance
// parser both run, one copy for the two: each caller finds the operator, checks the operand
// count by its own rule (the reader takes the top operands of a longer stack, the parser
// wants the count exactly), then runs it with the operands bottom first. Operands of the
// wrong kind raise the object model's error.
struct StateOperator {
    uint32_t key;
    uint8_t operands;
    // Answers true: none of them completes an element.
    bool (*run)(ElementBuilderImpl& element, SDF::Obj* const* operands);
};

// The operator of `key` (OperatorKey) that sets state values from a fixed number of
// operands (w J j M d i g G rg RG k K Tc Tw Tz TL Tr Ts Tm), or null.
const StateOperator* FindStateOperator(uint32_t key);

// sc and SC with `n` (1, 3 or 4) numbers: the components as given.
bool SetColorComponents(ElementBuilderImpl& element, bool stroke, SDF::Obj* const* operands,
                        size_t n);

// scn and SCN with `n` (at least 1) operands: `color` gets n components, the numbers below
// the last operand and 0 for the rest. When the last operand is a name (a pattern's) it is
// answered; otherwise its number completes the components and null is answered.
SDF::Obj* ReadPatternColor(SDF::Obj* const* operands, size_t n, ColorValue& color);

} // namespace plx::PDF
