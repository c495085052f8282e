#pragma once

#include <memory>

namespace plx::Filters {
class Filter;
}

namespace plx::SDF {

class DocImpl;
class Indirect;
class Obj;

// The low-level document handle: owns its DocImpl, which owns the file's input, the
// cross-reference table and every object. Objects and entries it hands out are borrowed
// for the life of the document.
class SDFDoc {
public:
    // A new empty document.
    SDFDoc();
    // Opens the document in `input` (taken over), reading only its structure; objects load
    // on first use. With `check_root` a catalog without /Pages makes the document repair
    // itself. Raises plx::Common::Exception when the file cannot be read even by repair.
    explicit SDFDoc(std::unique_ptr<Filters::Filter> input, bool check_root = false);
    SDFDoc(const SDFDoc&) = delete;
    SDFDoc& operator=(const SDFDoc&) = delete;
    virtual ~SDFDoc();

    DocImpl* GetImpl() const { return mp_impl; }
    // The trailer dictionary, and the entry of object `num` (null when the file does not
    // define it).
    Obj* GetTrailer() const;
    Indirect* GetObj(uint32_t num) const;
    // A new empty dictionary made indirect in this document.
    Indirect* CreateIndirectDict();
    bool IsModified() const;

private:
    DocImpl* mp_impl;
};

} // namespace plx::SDF
