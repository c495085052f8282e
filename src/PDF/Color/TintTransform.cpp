#include "PDF/Color/TintTransform.h"

#include <algorithm>

#include "Common/Exception.h"
#include "PDF/ColorValue.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Color {

void TintTransform::Build(const SDF::Obj& array, int32_t inputs, const char* kind) {
    m_inputs = inputs;
    m_function = Function(array.GetAt(3));
    m_alternate = ColorSpace(array.GetAt(2));
    // A conversion calls the function with `inputs` tints and lets the alternate read its
    // components from the outputs: anything else would read past either.
    PLX_VERIFY_AS(m_function, "m_tint", "%s ColorSpace is missing its tint transform", kind);
    PLX_VERIFY_AS(m_function.GetInputCardinality() == inputs &&
                      m_function.GetOutputCardinality() >= m_alternate.GetComponentNum(),
                  "tint inputs == components && tint outputs >= alternate components",
                  "%s ColorSpace has an invalid tint transform", kind);
}

void TintTransform::SetAlternate(const ColorSpace& cs) {
    m_alternate = cs;
    m_cache.Clear();
}

void TintTransform::Convert(LastColorCache::Target target, const ColorValue& in,
                            ColorValue& out) const {
    const uint32_t n = std::min(static_cast<uint32_t>(m_inputs), LastColorCache::kMaxInputs);
    // A colour may hold fewer components than the space has tints: the initial colour of a
    // space of more than four colorants, or an operator given fewer operands. The missing
    // tints read 0.
    const uint32_t given = std::min(n, in.Size());
    double tints[LastColorCache::kMaxInputs];
    std::copy_n(in.Data(), given, tints);
    std::fill(tints + given, tints + n, 0.0);
    if (m_cache.Find(target, tints, n, out.Data())) return;

    // The alternate may read more components than a function gives after the alternate
    // was replaced; those read 0.
    ColorValue mapped;
    const uint32_t outputs = static_cast<uint32_t>(
        std::max(m_function.GetOutputCardinality(), m_alternate.GetComponentNum()));
    mapped.Resize(outputs);
    std::fill_n(mapped.Data(), mapped.Size(), 0.0);
    m_function.Eval(tints, mapped.Data());
    switch (target) {
    case LastColorCache::e_gray:
        m_alternate.Convert2Gray(mapped, out);
        break;
    case LastColorCache::e_rgb:
        m_alternate.Convert2RGB(mapped, out);
        break;
    default:
        m_alternate.Convert2CMYK(mapped, out);
        break;
    }
    m_cache.Store(target, tints, n, out.Data());
}

} // namespace plx::PDF::Color
