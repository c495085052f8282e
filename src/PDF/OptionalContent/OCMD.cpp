/*
 * Evaluates membership dictionaries against the group states held by an OCContext. IsVisible tries
 * the visibility expression first, and falls back to the groups and the policy when there is none
 * or its evaluation fails. The evaluator therefore reports failure apart from its result, and a
 * group's state is read only after OCG::IsValid has accepted it.
 */
#include "PDF/OptionalContent/OCMD.h"

#include <cstring>

#include "PDF/OptionalContent/OCContext.h"
#include "PDF/OptionalContent/OCG.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

bool OCMD::IsOCMD(const SDF::Obj* obj) {
    if (!obj || !obj->IsDict()) return false;
    const SDF::Obj* type = obj->FindObj(SDF::e_Type);
    return type && type->IsName(SDF::e_OCMD);
}

// Needs a non-null dictionary, as the other getters do; OCContext::IsVisible makes sure of that
// with IsOCMD before it builds the view.
SDF::Obj* OCMD::GetOCGs() const {
    return mp_dict->FindObj(SDF::e_OCGs);
}

OCMD::VisibilityPolicy OCMD::GetVisibilityPolicy() const {
    const SDF::Obj* p = mp_dict->FindObj(SDF::e_P);
    if (!p || !p->IsName()) return e_AnyOn;
    const char* name = p->GetName();
    if (std::strcmp(name, "AllOn") == 0) return e_AllOn;
    if (std::strcmp(name, "AnyOff") == 0) return e_AnyOff;
    if (std::strcmp(name, "AllOff") == 0) return e_AllOff;
    return e_AnyOn;
}

SDF::Obj* OCMD::GetVisibilityExpression() const {
    return mp_dict->FindObj(SDF::e_VE);
}

// For [/And A [/Not B]] with A on and B off, A lets the loop go on, the nested call yields true,
// and the loop ends with a result of true.
bool OCMD::EvalVisibilityExpression(const SDF::Obj* expr, const OCContext& context, bool& result,
                                    int32_t depth) {
    if (depth >= kMaxExpressionDepth || !expr || !expr->IsArray() || expr->Size() < 2) return false;
    const SDF::Obj* op = expr->GetAt(0);
    if (!op || !op->IsName()) return false;
    enum { e_and, e_or, e_not } kind;
    if (std::strcmp(op->GetName(), "And") == 0)
        kind = e_and;
    else if (std::strcmp(op->GetName(), "Or") == 0)
        kind = e_or;
    else if (std::strcmp(op->GetName(), "Not") == 0)
        kind = e_not;
    else
        return false;

    for (size_t i = 1, n = expr->Size(); i < n; ++i) {
        const SDF::Obj* operand = expr->GetAt(i);
        bool value = false;
        if (operand && operand->IsArray()) {
            // A malformed nested expression fails the whole one, which sends IsVisible on to the
            // policy.
            if (!EvalVisibilityExpression(operand, context, value, depth + 1)) return false;
        } else if (OCG::IsValid(operand)) {
            value = context.GetState(operand);
        } else {
            return false;
        }
        switch (kind) {
        // Not is settled by its first operand; later ones are not looked at.
        case e_not:
            result = !value;
            return true;
        case e_and:
            // Operands after the deciding one are not checked: [/And A x] with an invalid x is
            // false while A is off, but malformed while A is on.
            if (!value) {
                result = false;
                return true;
            }
            break;
        case e_or:
            if (value) {
                result = true;
                return true;
            }
            break;
        }
    }
    // No operand decided the matter: for And they were all true, for Or all false.
    result = kind == e_and;
    return true;
}

bool OCMD::IsVisible(const OCContext& context) const {
    const SDF::Obj* ve = GetVisibilityExpression();
    if (ve && ve->IsArray() && ve->Size() != 0) {
        bool result = false;
        if (EvalVisibilityExpression(ve, context, result)) return result;
    }
    const VisibilityPolicy policy = GetVisibilityPolicy();
    const SDF::Obj* ocgs = GetOCGs();
    if (!ocgs) return true;
    if (ocgs->IsDict()) {
        if (!OCG::IsValid(ocgs)) return true;
        const bool on = context.GetState(ocgs);
        // With a single group "all" and "any" coincide, so the four policies reduce to on or off.
        return policy == e_AllOn || policy == e_AnyOn ? on : !on;
    }
    if (!ocgs->IsArray()) return true;
    size_t valid = 0;
    size_t counted = 0;
    for (size_t i = 0, n = ocgs->Size(); i < n; ++i) {
        const SDF::Obj* group = ocgs->GetAt(i);
        // Entries that are not listed groups are passed over rather than counted as off.
        if (!group || !group->IsDict() || !OCG::IsValid(group)) continue;
        ++valid;
        const bool on = context.GetState(group);
        switch (policy) {
        case e_AnyOn:
            if (on) return true;
            break;
        case e_AnyOff:
            if (!on) return true;
            break;
        case e_AllOn:
            if (on) ++counted;
            break;
        case e_AllOff:
            if (!on) ++counted;
            break;
        }
    }
    if (policy == e_AnyOn || policy == e_AnyOff) return false;
    // With three valid groups of which two are on, AllOn compares 2 with 3 and hides the content.
    return counted == valid;
}

} // namespace plx::PDF
