/*
 * Evaluates a shading's colour from either one function that yields all components or an array
 * with one function per component. Build accepts only these two shapes and checks the input and
 * output counts, so Eval can write into the colour without checking again.
 */
#include "PDF/Shading/ShadingFunctions.h"

#include "Common/Exception.h"
#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Shd {

void ShadingFunctions::Build(SDF::Obj& entry, int32_t inputs, const ColorSpace& cs,
                             int shading_type) {
    const int32_t components = cs.GetComponentNum();
    if (!entry.IsArray()) {
        const Function& funct = m_functions.emplace_back(&entry);
        PLX_VERIFY_AS(funct && funct.GetInputCardinality() == inputs &&
                          funct.GetOutputCardinality() == components,
                      "funct.GetInputCardinality() == inputs && funct.GetOutputCardinality() == "
                      "cs.GetComponentNum()",
                      "Bad Function entry in Type %d shading", shading_type);
    } else {
        // One function per component is required: a space with three components needs an array of
        // exactly three.
        PLX_VERIFY_AS(entry.Size() == static_cast<size_t>(components),
                      "arr->Size() == cs.GetComponentNum()",
                      "Bad Function entry in Type %d shading", shading_type);
        m_functions.reserve(entry.Size());
        for (size_t i = 0; i < entry.Size(); ++i) {
            const Function& funct = m_functions.emplace_back(entry.GetAt(i));
            PLX_VERIFY_AS(funct && funct.GetInputCardinality() == inputs &&
                              funct.GetOutputCardinality() == 1,
                          "funct.GetInputCardinality() == inputs && "
                          "funct.GetOutputCardinality() == 1",
                          "Bad Function entry in Type %d shading", shading_type);
        }
    }
    // Set last, after the checks have passed; Eval sizes its output by it.
    m_components = static_cast<uint32_t>(components);
}

void ShadingFunctions::Eval(const double* in, ColorValue& out) const {
    out.Resize(m_components);
    // A one-element array also takes this path, correctly, since its function fills the only
    // component.
    if (m_functions.size() == 1) {
        m_functions[0].Eval(in, out.Data());
        return;
    }
    double* comps = out.Data();
    // Function i writes the single value at position i, which the output check in Build
    // guarantees.
    for (size_t i = 0; i < m_functions.size(); ++i) m_functions[i].Eval(in, comps + i);
}

} // namespace plx::PDF::Shd
