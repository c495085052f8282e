#pragma once

#include <cstdint>

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

class OCContext;

// A view of an optional-content membership dictionary (/Type /OCMD): the groups it names
// (/OCGs), its visibility policy (/P) and its visibility expression (/VE). The dictionary
// is borrowed from its document.
class OCMD {
public:
    enum VisibilityPolicy : int32_t {
        e_AllOn = 0,
        e_AnyOn = 1,
        e_AnyOff = 2,
        e_AllOff = 3,
    };
    // Nesting of visibility expressions that is evaluated; a deeper expression is
    // malformed, so that a hostile /VE (or one that contains itself) cannot exhaust the
    // stack.
    static constexpr int32_t kMaxExpressionDepth = 64;

    explicit OCMD(SDF::Obj* dict) : mp_dict(dict) {}

    // A dictionary whose /Type is the name OCMD.
    static bool IsOCMD(const SDF::Obj* obj);

    // /OCGs (a group dictionary or an array), or null.
    SDF::Obj* GetOCGs() const;
    // /P; AnyOn when missing, not a name or not one of the four.
    VisibilityPolicy GetVisibilityPolicy() const;
    // /VE, or null.
    SDF::Obj* GetVisibilityExpression() const;
    // The visibility under the states of `context`: a well-formed non-empty /VE decides,
    // otherwise /OCGs and /P (no /OCGs: visible).
    bool IsVisible(const OCContext& context) const;

    // Evaluates [/And|/Or|/Not operand ...], whose operands are groups or nested
    // expressions, into `result`. False, with `result` unspecified, for a malformed
    // expression.
    static bool EvalVisibilityExpression(const SDF::Obj* expr, const OCContext& context,
                                         bool& result, int32_t depth = 0);

private:
    SDF::Obj* mp_dict;
};

} // namespace plx::PDF
