#pragma once

#include <memory>

#include "SDF/Objects/Obj.h"

namespace plx::SDF {

// Deletes a direct object; leaves an Indirect to its document. The deleter of objects taken
// off a parser's operand stack, where both kinds meet.
struct OperandDeleter {
    void operator()(Obj* obj) const {
        if (obj && !obj->IsIndirect()) delete obj;
    }
};

// An object taken over from an operand stack (or made free-standing).
using OwnedObj = std::unique_ptr<Obj, OperandDeleter>;

} // namespace plx::SDF
