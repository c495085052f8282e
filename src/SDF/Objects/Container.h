#pragma once

#include "SDF/Objects/Obj.h"

namespace plx::SDF {

// The common base of arrays, dictionaries and streams: the kinds that hold other objects.
class Container : public Obj {
public:
    bool IsContainer() const override { return true; }

protected:
    // The checks and adoption that every operation storing a value runs first: a null
    // value raises `null_message`, a reference into another document raises
    // `different_doc_message`, and a direct value is tied to this container's indirect
    // object.
    void TakeIn(Obj* value, const char* null_message, const char* different_doc_message);
};

} // namespace plx::SDF
