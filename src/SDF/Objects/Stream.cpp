/*
 * Lets a stream be used as if it were its own dictionary: lookups, changes and iteration are
 * handed to the dictionary taken over at construction. Positions therefore belong to that
 * dictionary, and one obtained from it directly can be passed to the stream's operations and the
 * other way round.
 */
#include "SDF/Objects/Stream.h"

#include "Common/Exception.h"
#include "SDF/Objects/ObjHasher.h"
#include "SDF/Objects/ObjVisitor.h"

namespace plx::SDF {

Stream::Stream(std::unique_ptr<Dict> dict) : mp_dict(std::move(dict)) {
    // The other methods use the dictionary without a null test and rely on this check.
    PLX_VERIFY(mp_dict, "A stream needs a dictionary");
}

Stream::~Stream() = default;

void Stream::Accept(ObjVisitor& visitor) {
    visitor.VisitStream(*this);
}

// Counts the dictionary's entries, not the bytes of the data.
size_t Stream::Size() const {
    return mp_dict->Size();
}
DictIterator Stream::DictBegin() {
    return mp_dict->DictBegin();
}
DictIterator Stream::DictBegin() const {
    return mp_dict->DictBegin();
}
DictIterator Stream::DictEnd() {
    return mp_dict->DictEnd();
}
DictIterator Stream::DictEnd() const {
    return mp_dict->DictEnd();
}
DictIterator Stream::Find(const Name& key) const {
    return mp_dict->Find(key);
}
Obj* Stream::FindObj(const Name& key) const {
    return mp_dict->FindObj(key);
}
DictIterator Stream::Get(const Name& key) const {
    return mp_dict->Get(key);
}
DictIterator Stream::Put(const Name& key, Obj* value) {
    return mp_dict->Put(key, value);
}
void Stream::Erase(DictIterator pos) {
    mp_dict->Erase(pos);
}
void Stream::Erase(const Name& key) {
    mp_dict->Erase(key);
}
void Stream::Replace(DictIterator pos, Obj* value) {
    mp_dict->Replace(pos, value);
}
DictIterator Stream::Rename(const char* old_key, const char* new_key) {
    return mp_dict->Rename(old_key, new_key);
}
DictIterator Stream::Rename(DictIterator pos, const char* new_key) {
    return mp_dict->Rename(pos, new_key);
}

// Two streams with equally hashed dictionaries hash alike even when their data differ.
uint32_t Stream::Hash() const {
    ObjHasher h;
    h.AddWord(e_stream);
    h.AddWord(mp_dict->Hash());
    return h.Digest();
}

} // namespace plx::SDF
