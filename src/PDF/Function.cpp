/*
 * Puts a typed handle over a shared resource: the constructor obtains it through
 * AcquireSharedResource, with FunctionImpl::Create as the factory, and the queries and Eval check
 * the handle before they forward to the implementation.
 */
#include "PDF/Function.h"

#include "Common/Exception.h"
#include "PDF/Function/FunctionImpl.h"
#include "PDF/SharedHandle.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

Function::Function(SDF::Obj* obj) {
    if (obj && obj->IsNull()) return;
    // A resource of another kind has to raise here, because GetImpl casts without a check of its
    // own.
    const bool kind_ok = AcquireSharedResource<FunctionImpl>(mp_impl, obj, &FunctionImpl::Create);
    PLX_VERIFY(kind_ok, "Corrupt Function");
}

FunctionImpl* Function::GetImpl() const {
    // Only functions ever enter a handle: the constructor checks the cache's answer.
    return static_cast<FunctionImpl*>(mp_impl.Get());
}

int32_t Function::GetType() const {
    PLX_VERIFY(mp_impl, "NULL Function");
    return GetImpl()->GetType();
}

int32_t Function::GetInputCardinality() const {
    PLX_VERIFY(mp_impl, "NULL Function");
    return GetImpl()->GetInputSize();
}

int32_t Function::GetOutputCardinality() const {
    PLX_VERIFY(mp_impl, "NULL Function");
    return GetImpl()->GetOutputSize();
}

void Function::Eval(const double* in, double* out) const {
    PLX_VERIFY(mp_impl, "NULL Function");
    GetImpl()->Eval(in, out);
}

} // namespace plx::PDF
