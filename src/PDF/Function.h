#pragma once

#include "SDF/SharedResourcePtr.h"

namespace plx::PDF {

// A handle to a shared PDF function (a tint transform, a shading's colour function). An
// empty handle stands for no function. Copies share the function as SharedResourcePtr
// does.
class Function {
public:
    Function() = default;

    explicit operator bool() const { return static_cast<bool>(mp_impl); }

private:
    SDF::SharedResourcePtr mp_impl;
};

} // namespace plx::PDF
