#pragma once

#include "SDF/Obj.h"

namespace plx::SDF {

// The common base of arrays, dictionaries and streams: the kinds that hold other objects.
class Container : public Obj {
public:
    bool IsContainer() const override { return true; }
};

} // namespace plx::SDF
