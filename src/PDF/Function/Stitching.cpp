/*
 * Joins several one-input functions end to end over a single Domain. The constructor loads the
 * pieces, requires matching output counts, and builds m_points with one more entry than there are
 * pieces. Eval clips the input, finds the interval containing it, maps that interval onto the
 * piece's Encode pair and lets the piece write the outputs.
 */
#include "PDF/Function/Stitching.h"

#include "Common/AlmostEqual.h"
#include "Common/Exception.h"
#include "SDF/Objects/ArrayValues.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Funct {

Stitching::Stitching(SDF::Obj* obj) : FunctionImpl(obj) {
    PLX_VERIFY_AS(m_input_sz == 1, "m_input_sz==1",
                  "Stitching function expects a single input value");
    const SDF::Obj* functions = obj->Get(SDF::e_Functions).Value();
    const size_t k = functions->Size();
    if (!functions->IsArray()) functions->GetAt(0); // raises the object model's error
    m_functions.reserve(k);
    for (size_t i = 0; i < k; ++i) {
        Function& piece = m_functions.emplace_back(functions->GetAt(i));
        if (i == 0 && !m_clip_to_range) m_output_sz = piece.GetOutputCardinality();
        // Every piece writes into the caller's buffer, which is sized from m_output_sz.
        PLX_VERIFY_AS(piece.GetInputCardinality() == 1 &&
                          piece.GetOutputCardinality() == m_output_sz,
                      "false", "Stitching functions must have the same cardinality");
    }

    const SDF::Obj* bounds = obj->Get(SDF::e_Bounds).Value();
    // Also rejects an empty Functions array, so Eval can rely on at least one piece.
    PLX_VERIFY_AS(bounds->IsArray() && bounds->Size() + 1 == k,
                  "arr->IsArray() && arr->Size() == k-1", "Invalid size of Stitching Bounds array");
    // With the Domain ends added around Bounds, piece i covers m_points[i] to m_points[i + 1]
    // without special cases.
    m_points.reserve(k + 1);
    m_points.push_back(m_domain[0]);
    for (size_t i = 0; i + 1 < k; ++i) m_points.push_back(bounds->GetAt(i)->GetNumber());
    m_points.push_back(m_domain[1]);

    const SDF::Obj* encode = obj->Get(SDF::e_Encode).Value();
    PLX_VERIFY_AS(encode->IsArray() && encode->Size() == 2 * k,
                  "arr->IsArray() && arr->Size() == k2", "Invalid size of Stitching Encode array");
    m_encode = ReadNumbers(*encode);
}

void Stitching::Eval(const double* in, double* out) const {
    const double x = Clip(in[0], m_domain[0], m_domain[1]);
    const size_t k = m_functions.size();
    // A value equal to a bound belongs to the piece on its right; the last piece also takes the
    // Domain's upper end.
    size_t i = 0;
    while (i + 1 < k && !(m_points[i + 1] > x)) ++i;
    const double lo = m_points[i];
    const double hi = m_points[i + 1];
    // An interval of almost no width keeps the Encode start, avoiding a division by zero. With
    // Domain [0 1], Bounds [0.5] and Encode [0 1 1 0], x = 0.75 selects piece 1 and gives 1 + 0.5
    // * (0 - 1) = 0.5.
    double xe = m_encode[2 * i];
    if (!Common::AlmostEqual(lo, hi))
        xe += (x - lo) / (hi - lo) * (m_encode[2 * i + 1] - m_encode[2 * i]);
    m_functions[i].GetImpl()->Eval(&xe, out);
}

} // namespace plx::PDF::Funct
