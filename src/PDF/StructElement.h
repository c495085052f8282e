#pragma once

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

// A handle on a structure element of the document's structure tree: the element's
// dictionary and its /K entry (the kids), both borrowed from the document. A null handle
// holds neither.
class StructElement {
public:
    StructElement() = default;
    // /K is taken only when `dict` is a dictionary.
    explicit StructElement(SDF::Obj* dict);

    bool IsValid() const { return mp_dict != nullptr; }
    SDF::Obj* GetSDFObj() const { return mp_dict; }

private:
    SDF::Obj* mp_dict = nullptr;
    SDF::Obj* mp_kids = nullptr;
};

} // namespace plx::PDF
