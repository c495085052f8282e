#pragma once

#include <cstddef>
#include <vector>

#include "SDF/Objects/Container.h"

namespace plx::SDF {

// A PDF array (kind code 6): an ordered sequence of elements. Direct elements are owned
// and adopted into the array's owner; Indirect elements belong to their document, which
// must be the array's own when it has one.
class Array final : public Container {
public:
    // An empty array with room for `reserve` elements.
    explicit Array(size_t reserve = 0);
    // A new array of the `count` objects at `first`, taken over in one step (the parser
    // builds every array from its operand stack this way). Raises as Insert does for a null
    // object, before any is taken over.
    Array(Obj* const* first, size_t count);
    ~Array() override;

    Type GetType() const override { return e_array; }
    void Accept(ObjVisitor& visitor) override;
    Obj* Clone() const override;
    // "[", the elements separated by spaces with a line feed after every 50th from the
    // 51st on, "]".
    void Write(Filters::FilterWriter& writer) override;
    bool IsArray() const override { return true; }
    size_t Size() const override { return m_elems.size(); }
    // Raises "Array::GetAt - Index is out of range" past the end.
    Obj* GetAt(size_t index) const override;
    // Inserts before `index`, or appends when `index` is at or past the end.
    Obj* Insert(size_t index, Obj* value) override;
    Obj* PushBack(Obj* value) override;
    Obj* PushFront(Obj* value);
    using Obj::Replace;
    // Raises "Array::Replace: Index is out of range" past the end.
    void Replace(size_t index, Obj* value) override;
    // Past the end nothing happens.
    void EraseAt(size_t index) override;
    uint32_t Hash() const override;

private:
    std::vector<Obj*> m_elems;
};

} // namespace plx::SDF
