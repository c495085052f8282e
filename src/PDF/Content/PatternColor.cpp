/*
 * Sorts a pattern dictionary into one of four kinds and answers questions about it. The
 * constructor fixes the kind once and, for a shading pattern, builds the shading at the same time;
 * the matrix, box, steps and tiling type are looked up in the dictionary again on each call. The
 * getters tied to one kind check it before they touch the dictionary, and since a null pattern has
 * the null kind, that check also keeps them from dereferencing null.
 */
#include "PDF/Content/PatternColor.h"

#include "Common/Exception.h"
#include "SDF/Objects/MatrixFromObj.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

namespace {

// An absent /PatternType quietly gives the null kind, while a tiling pattern must carry
// /PaintType, because Get raises on a missing key where FindObj answers null. For example,
// /PatternType 1 with /PaintType 2 is an uncolored tiling pattern, and with /PaintType 3 it is
// e_null.
IPatternColor::PatternType Classify(const SDF::Obj* pattern) {
    if (!pattern) return IPatternColor::e_null;
    const SDF::Obj* type = pattern->FindObj(SDF::e_PatternType);
    if (!type) return IPatternColor::e_null;
    switch (SDF::ToInt32(type->GetNumber())) {
    case 1:
        switch (SDF::ToInt32(pattern->Get(SDF::e_PaintType).Value()->GetNumber())) {
        case 1:
            return IPatternColor::e_colored_tiling_pattern;
        case 2:
            return IPatternColor::e_uncolored_tiling_pattern;
        default:
            return IPatternColor::e_null;
        }
    case 2:
        return IPatternColor::e_shading;
    default:
        return IPatternColor::e_null;
    }
}

} // namespace

PatternColor::PatternColor(SDF::Obj* pattern, int32_t tag)
    : mp_pattern(pattern), m_type(Classify(pattern)), m_tag(tag) {
    // The kind is already set by the initializer list, and e_shading implies a non-null pattern,
    // so the lookup needs no check of its own.
    if (m_type == e_shading) m_shading = Shading(pattern->Get(SDF::e_Shading).Value());
}

Common::Matrix2D PatternColor::GetMatrix() const {
    // Only a missing pattern is handled here; an absent /Matrix reaches MatrixFromObj as null,
    // which gives the identity.
    return mp_pattern ? SDF::MatrixFromObj(mp_pattern->FindObj(SDF::e_Matrix)) : Common::Matrix2D();
}

Shading PatternColor::GetShading() const {
    PLX_VERIFY_AS(m_type == e_shading, "m_type == e_shading",
                  "GetShading() can't be applied to this type of pattern.");
    return m_shading;
}

void PatternColor::SetShadingColorSpace(const ColorSpace& cs) {
    PLX_VERIFY_AS(m_type == e_shading, "m_type == e_shading",
                  "SetShadingColorSpace() can't be applied to this type of pattern.");
    m_shading.SetBaseColorSpace(cs);
}

bool PatternColor::IsTiling() const {
    return m_type == e_colored_tiling_pattern || m_type == e_uncolored_tiling_pattern;
}

// The condition text of the tiling getters.
#define PLX_VERIFY_TILING(message)                                                                 \
    PLX_VERIFY_AS(IsTiling(),                                                                      \
                  "m_type == e_colored_tiling_pattern || m_type == e_uncolored_tiling_pattern",    \
                  message)

int32_t PatternColor::GetTilingType() const {
    PLX_VERIFY_TILING("GetTilingType() can't be applied to this type of pattern.");
    return SDF::ToInt32(mp_pattern->Get(SDF::e_TilingType).Value()->GetNumber()) == 3 ? 2 : 0;
}

Rect PatternColor::GetBBox() const {
    PLX_VERIFY_TILING("GetBBox() can't be applied to this type of pattern.");
    Rect box;
    box.Attach(mp_pattern->Get(SDF::e_BBox).Value());
    return box;
}

double PatternColor::GetXStep() const {
    PLX_VERIFY_TILING("GetXStep() can't be applied to this type of pattern.");
    return mp_pattern->Get(SDF::e_XStep).Value()->GetNumber();
}

double PatternColor::GetYStep() const {
    PLX_VERIFY_TILING("GetYStep() can't be applied to this type of pattern.");
    return mp_pattern->Get(SDF::e_YStep).Value()->GetNumber();
}

#undef PLX_VERIFY_TILING

} // namespace plx::PDF
