#pragma once

#include <cstdint>

#include "SDF/SharedResourcePtr.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

class FunctionImpl;

// A handle to a shared PDF function (a tint transform, a shading's colour function, a
// piece of a stitching function): one SharedResourcePtr (mp_impl) to a FunctionImpl.
// Copies share the function as SharedResourcePtr does. Functions built from an object of a
// document are shared through the document's resource cache; those built from an object
// without a document belong to their handles alone.
//
// An empty handle stands for no function; it may be held and copied, and every other
// operation on it raises "NULL Function" (condition "mp_impl").
class Function {
public:
    Function() = default;
    // The function of a function object (a dictionary, a stream, or the name Identity),
    // found in or registered into its document's cache; empty for null or the null
    // object. Without a document the object is borrowed and must outlive the function.
    // Raises "Corrupt Function" when the cache holds another kind of resource for the
    // object, and what FunctionImpl::Create raises for a malformed one.
    explicit Function(SDF::Obj* obj);

    // FunctionImpl::Type code.
    int32_t GetType() const;
    // How many doubles Eval reads and writes.
    int32_t GetInputCardinality() const;
    int32_t GetOutputCardinality() const;
    // Maps GetInputCardinality() inputs to GetOutputCardinality() outputs.
    void Eval(const double* in, double* out) const;

    // The implementation, or null for an empty handle; valid while this handle holds it.
    FunctionImpl* GetImpl() const;
    explicit operator bool() const { return static_cast<bool>(mp_impl); }

private:
    SDF::SharedResourcePtr mp_impl;
};

} // namespace plx::PDF
