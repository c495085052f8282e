#pragma once

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

// An optional-content group: a dictionary listed (by identity) in its document catalog's
// /OCProperties /OCGs array.
class OCG {
public:
    // False for null, for anything but a dictionary, and for every object of a document
    // whose catalog lists no group.
    static bool IsValid(const SDF::Obj* obj);
};

} // namespace plx::PDF
