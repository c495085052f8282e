#pragma once

#include <memory>

#include "SDF/Objects/Container.h"
#include "SDF/Objects/Dict.h"

namespace plx::SDF {

// The stream kind (kind code 7): a dictionary plus a run of bytes. This abstract base
// holds the stream dictionary (owned) and answers the dictionary operations through it;
// the bytes, writing and cloning belong to the concrete class. A stream is always the
// value of an Indirect.
class Stream : public Container {
public:
    explicit Stream(std::unique_ptr<Dict> dict);
    ~Stream() override;

    // The stream dictionary, owned by the stream.
    Dict& GetDict() const { return *mp_dict; }

    Type GetType() const override { return e_stream; }
    void Accept(ObjVisitor& visitor) override;
    bool IsStream() const override { return true; }
    size_t Size() const override;
    DictIterator DictBegin() override;
    DictIterator DictBegin() const override;
    DictIterator DictEnd() override;
    DictIterator DictEnd() const override;
    DictIterator Find(const Name& key) const override;
    Obj* FindObj(const Name& key) const override;
    DictIterator Get(const Name& key) const override;
    DictIterator Put(const Name& key, Obj* value) override;
    void Erase(DictIterator pos) override;
    void Erase(const Name& key) override;
    using Obj::Replace;
    void Replace(DictIterator pos, Obj* value) override;
    DictIterator Rename(const char* old_key, const char* new_key) override;
    DictIterator Rename(DictIterator pos, const char* new_key) override;
    // The kind code 7, then the dictionary's hash; the bytes are not fed.
    uint32_t Hash() const override;

private:
    std::unique_ptr<Dict> mp_dict;
};

} // namespace plx::SDF
