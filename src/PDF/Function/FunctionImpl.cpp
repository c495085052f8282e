/*
 * Holds what the function kinds share: choosing the class for an object, reading Domain and Range,
 * and clipping outputs. Create picks the kind from the name or FunctionType, and the constructor
 * of that kind runs the base constructor before it reads its own entries. Stitching pieces come
 * back through Create, which counts the depth per thread.
 */
#include "PDF/Function/FunctionImpl.h"

#include <cctype>
#include <cstring>

#include "Common/Exception.h"
#include "SDF/Objects/ArrayValues.h"
#include "PDF/Function/Exponential.h"
#include "PDF/Function/Identity.h"
#include "PDF/Function/PostScript.h"
#include "PDF/Function/Sampled.h"
#include "PDF/Function/Stitching.h"
#include "PDF/NestingGuard.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

namespace {

// The depth of Create calls on this thread: stitching functions build their pieces in
// their constructors.
thread_local int t_nesting = 0;

// Compares without regard to case and needs the full length: "IDENTITY" matches, while "Identit"
// stops at 7 letters and "IdentityX" has text left after 8.
bool IsIdentityName(const char* text) {
    constexpr char kIdentity[] = "identity";
    size_t i = 0;
    for (; text[i] && i < sizeof(kIdentity) - 1; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != kIdentity[i]) return false;
    return i == sizeof(kIdentity) - 1 && text[i] == 0;
}

} // namespace

FunctionImpl::FunctionImpl(SDF::Obj* obj) : mp_obj(obj) {
    // Counts are checked before the elements are read, so a huge array costs nothing.
    const SDF::Obj& domain = *obj->Get(SDF::e_Domain).Value();
    const size_t domain_sz = domain.Size();
    // Each input takes a pair of limits, so 4 elements give 2 inputs; an odd last element adds
    // none. A count above the bound becomes -1 before the narrowing cast could alter it, and the
    // check below then raises.
    m_input_sz = domain_sz / 2 <= kMaxCardinality ? static_cast<int32_t>(domain_sz / 2) : -1;
    PLX_VERIFY_AS(m_input_sz >= 0 && m_input_sz <= kMaxCardinality,
                  "m_input_sz>=0 && m_input_sz<=1024", "Function has invalid number of inputs.");
    m_domain = ReadNumbers(domain);
    if (const SDF::Obj* range = obj->FindObj(SDF::e_Range)) {
        const size_t range_sz = range->Size();
        m_output_sz = range_sz / 2 <= kMaxCardinality ? static_cast<int32_t>(range_sz / 2) : -1;
        PLX_VERIFY_AS(m_output_sz >= 0 && m_output_sz <= kMaxCardinality,
                      "m_output_sz>=0 && m_output_sz<=1024",
                      "Function has invalid number of outputs.");
        // Set whenever Range is present, even when it is empty; derived classes read it to learn
        // whether m_output_sz is already settled.
        m_clip_to_range = true;
        m_range = ReadNumbers(*range);
    }
}

FunctionImpl::FunctionImpl(SDF::Obj* obj, int32_t input_sz, int32_t output_sz)
    : m_input_sz(input_sz), m_output_sz(output_sz), mp_obj(obj) {}

FunctionImpl::~FunctionImpl() = default;

void FunctionImpl::ClipOutputs(double* out) const {
    if (!m_clip_to_range) return;
    for (int32_t j = 0; j < m_output_sz; ++j)
        out[j] = Clip(out[j], m_range[2 * j], m_range[2 * j + 1]);
}

std::unique_ptr<FunctionImpl> FunctionImpl::Create(SDF::Obj* obj) {
    // Must come before any constructor runs, since a stitching function that refers to itself
    // would otherwise recurse without end.
    NestingGuard guard(t_nesting, kMaxNesting, "Functions are nested too deeply.");
    if (obj->IsName()) {
        if (IsIdentityName(obj->GetName())) return std::make_unique<Funct::Identity>(obj);
        PLX_RAISE("Unknown function type.");
    }
    switch (SDF::ToInt32(obj->Get(SDF::e_FunctionType).Value()->GetNumber())) {
    case e_sampled:
        return std::make_unique<Funct::Sampled>(obj);
    case e_exponential:
        return std::make_unique<Funct::Exponential>(obj);
    case e_stitching:
        return std::make_unique<Funct::Stitching>(obj);
    case e_postscript:
        return std::make_unique<Funct::PostScript>(obj);
    default:
        PLX_RAISE("Unknown function type.");
    }
}

} // namespace plx::PDF
