#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace plx::SDF {

class DocBase;
class Indirect;
class Obj;

// The interface of import cloners: which source objects an import leaves alone.
class ImportObjClonerBase {
public:
    virtual ~ImportObjClonerBase();
    virtual bool Contains(const Obj* obj) const = 0;
};

// The context of one import: copies an object and everything it references from one
// document into `target` (which may be the same document), giving every copied indirect
// object a new number there. Every source object is copied once, however many references
// lead to it, so shared and cyclic structures come out shared and cyclic. A reference is
// copied at once as a new Indirect, and its value later from a work list, so the depth of
// recursion is the nesting of direct containers, not the length of reference chains.
//
// Used for one import and then dropped.
class ImportObjClonerSet : public ImportObjClonerBase {
public:
    // `kept`, when given, lists source objects that are not copied: a reference to one of
    // them stays when it belongs to `target`, and is left out otherwise. The set must
    // outlive the cloner.
    explicit ImportObjClonerSet(DocBase& target, const std::set<const Obj*>* kept = nullptr);
    ~ImportObjClonerSet() override;

    // Copies `obj` into the target and returns the Indirect that holds the copy: a value
    // without references is cloned into a new Indirect; a container is copied with
    // everything it references. Raises "A NULL pointer can't be imported" for a null
    // object; loading, decoding and decryption errors propagate, leaving what was made so
    // far in the target.
    static Indirect* ImportObj(DocBase& target, Obj* obj);

    bool Contains(const Obj* obj) const override;
    // The copy of one object: a new direct value, an Indirect of the target, or null when
    // it is left out. Referenced values are queued, not copied (DrainPending does that).
    Obj* CloneObj(Obj* obj);
    // Copies the values of every Indirect made so far whose value is still due.
    void DrainPending();

private:
    Obj* CloneReference(Indirect& source);

    DocBase& m_target;
    const std::set<const Obj*>* mp_kept;
    // New Indirects whose value has yet to be copied, the newest last.
    std::vector<Indirect*> m_pending;
    std::map<uint32_t, Indirect*> m_imported; // source object number -> copy
    std::map<Indirect*, Indirect*> m_sources; // copy -> source
};

} // namespace plx::SDF
