/*
 * Maps packed operator names to small functions that read their operands and change the graphics
 * state or colour of an element builder. The operators stand in a readable list, which is sorted
 * by first byte and indexed at compile time, so a lookup scans one short range and needs no set-up
 * at run time. The two functions at the end serve the colour operators whose operand count varies
 * and which therefore cannot be table entries with a fixed count.
 */
#include "PDF/Content/StateOperators.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "PDF/ColorValue.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/GStateImpl.h"
#include "SDF/Objects/ArrayValues.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

namespace {

// Does no bounds check: the caller has compared the operand count with the entry's `operands`
// before the entry is run.
double Num(SDF::Obj* const* operands, size_t i) {
    return operands[i]->GetNumber();
}

// Sets one value of the graphics state from the first operand's number.
template <void (GState::*Set)(double)>
bool SetNumber(ElementBuilderImpl& element, SDF::Obj* const* operands) {
    (element.State().*Set)(Num(operands, 0));
    return true;
}

// The same for a value that is a whole number (truncated toward zero).
template <void (GState::*Set)(int32_t)>
bool SetInteger(ElementBuilderImpl& element, SDF::Obj* const* operands) {
    (element.State().*Set)(SDF::ToInt32(Num(operands, 0)));
    return true;
}

// The operands come bottom first, so for `[3 2] 1 d` operand 0 is the array 3 2 and operand 1 the
// phase 1.
bool SetDash(ElementBuilderImpl& element, SDF::Obj* const* operands) {
    element.State().SetDashPattern(SDF::ReadNumbers(*operands[0]), Num(operands, 1));
    return true;
}

// The order here is free, since the lookup uses the sorted copy. The count in each entry must
// cover the highest operand index its function reads, as callers rely on it for their check.
// Upper-case colour operators set the stroke and lower-case ones the fill.
constexpr StateOperator kOperatorList[] = {
    {OperatorKey("w"), 1, SetNumber<&GState::SetLineWidth>},
    {OperatorKey("J"), 1, SetInteger<&GState::SetLineCap>},
    {OperatorKey("j"), 1, SetInteger<&GState::SetLineJoin>},
    {OperatorKey("M"), 1, SetNumber<&GState::SetMiterLimit>},
    {OperatorKey("d"), 2, SetDash},
    {OperatorKey("i"), 1, SetNumber<&GState::SetFlatness>},
    {OperatorKey("G"), 1,
     [](ElementBuilderImpl& el, SDF::Obj* const* o) { return el.SetStrokeGray(Num(o, 0)); }},
    {OperatorKey("g"), 1,
     [](ElementBuilderImpl& el, SDF::Obj* const* o) { return el.SetFillGray(Num(o, 0)); }},
    {OperatorKey("RG"), 3,
     [](ElementBuilderImpl& el, SDF::Obj* const* o) {
         return el.SetStrokeRGB(Num(o, 0), Num(o, 1), Num(o, 2));
     }},
    {OperatorKey("rg"), 3,
     [](ElementBuilderImpl& el, SDF::Obj* const* o) {
         return el.SetFillRGB(Num(o, 0), Num(o, 1), Num(o, 2));
     }},
    {OperatorKey("K"), 4,
     [](ElementBuilderImpl& el, SDF::Obj* const* o) {
         return el.SetStrokeCMYK(Num(o, 0), Num(o, 1), Num(o, 2), Num(o, 3));
     }},
    {OperatorKey("k"), 4,
     [](ElementBuilderImpl& el, SDF::Obj* const* o) {
         return el.SetFillCMYK(Num(o, 0), Num(o, 1), Num(o, 2), Num(o, 3));
     }},
    {OperatorKey("Tc"), 1, SetNumber<&GState::SetCharSpacing>},
    {OperatorKey("Tw"), 1, SetNumber<&GState::SetWordSpacing>},
    {OperatorKey("Tz"), 1, SetNumber<&GState::SetHorizontalScale>},
    {OperatorKey("TL"), 1, SetNumber<&GState::SetLeading>},
    {OperatorKey("Tr"), 1, SetInteger<&GState::SetTextRenderMode>},
    {OperatorKey("Ts"), 1, SetNumber<&GState::SetTextRise>},
    {OperatorKey("Tm"), 6,
     [](ElementBuilderImpl& el, SDF::Obj* const* o) {
         return el.SetTextAndLineMatrix(Num(o, 0), Num(o, 1), Num(o, 2), Num(o, 3), Num(o, 4),
                                        Num(o, 5));
     }},
};

// Content streams run these operators more than any other: the list is ordered by first
// byte, and kFirstByteStart[c] is where the operators beginning with byte c start (those of
// c + 1 end them), so that a lookup compares with at most the few of one first byte.
constexpr uint8_t FirstByte(uint32_t key) {
    return static_cast<uint8_t>(key & 0xFF);
}

// Sorting by first byte alone is enough, because the lookup compares whole keys within a range.
// Operators that share a first byte, such as the seven beginning with T, may end up in any order
// among themselves.
constexpr auto kStateOperators = [] {
    std::array<StateOperator, std::size(kOperatorList)> sorted{};
    std::copy(std::begin(kOperatorList), std::end(kOperatorList), sorted.begin());
    std::sort(sorted.begin(), sorted.end(), [](const StateOperator& a, const StateOperator& b) {
        return FirstByte(a.key) < FirstByte(b.key);
    });
    return sorted;
}();

// In the sorted list G, J, K, M and RG take places 0 to 4 and the seven T operators 5 to 11, so
// the entry for 'T' is 5 and the one for 'U' is 12. A byte that begins no operator gets the same
// start as its successor, which makes its range empty. Places are stored in eight bits, so the
// list must stay below 256 operators.
constexpr auto kFirstByteStart = [] {
    std::array<uint8_t, 257> start{};
    size_t at = 0;
    for (size_t c = 0; c < 256; ++c) {
        start[c] = static_cast<uint8_t>(at);
        while (at < kStateOperators.size() && FirstByte(kStateOperators[at].key) == c) ++at;
    }
    // The extra entry closes the range of byte 255, so that the lookup can read first + 1 for
    // every byte.
    start[256] = static_cast<uint8_t>(at);
    return start;
}();

} // namespace

const StateOperator* FindStateOperator(uint32_t key) {
    const uint8_t first = FirstByte(key);
    // The full key decides: `Tc` and `Tw` share a range, and an unknown name such as `Tx` runs
    // through it and answers null.
    for (size_t i = kFirstByteStart[first]; i < kFirstByteStart[first + 1u]; ++i)
        if (kStateOperators[i].key == key) return &kStateOperators[i];
    return nullptr;
}

bool SetColorComponents(ElementBuilderImpl& element, bool stroke, SDF::Obj* const* operands,
                        size_t n) {
    // There is room for four components, so `n` must not exceed 4; it is not tested here.
    double values[4];
    for (size_t i = 0; i < n; ++i) values[i] = Num(operands, i);
    return stroke ? element.SetStrokeComponents(values, static_cast<uint32_t>(n))
                  : element.SetFillComponents(values, static_cast<uint32_t>(n));
}

// With `0.2 0.4 0.6 /P1` n is 4: the colour becomes 0.2 0.4 0.6 0 and the name is answered. With
// `0.2 0.4 0.6` n is 3, all three numbers are stored and null is answered. At least one operand is
// required, since the last one is read without a test.
SDF::Obj* ReadPatternColor(SDF::Obj* const* operands, size_t n, ColorValue& color) {
    color.Resize(static_cast<uint32_t>(n));
    for (uint32_t i = 0; i < color.Size(); ++i) color[i] = 0;
    for (size_t i = 0; i + 1 < n; ++i) color[i] = Num(operands, i);
    SDF::Obj* last = operands[n - 1];
    if (last->IsName()) return last;
    color[n - 1] = last->GetNumber();
    return nullptr;
}

} // namespace plx::PDF
