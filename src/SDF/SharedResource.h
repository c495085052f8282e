#pragma once

#include <mutex>

namespace plx::SDF {

class Obj;

// A costly object built from one SDF object (a font, colour space, function or shading)
// and shared, per document, through SharedResourcePtr handles and the document's
// SharedResourceCache. The last handle that leaves the resource's chain deletes it.
class SharedResource {
public:
    SharedResource() = default;
    SharedResource(const SharedResource&) = delete;
    SharedResource& operator=(const SharedResource&) = delete;
    virtual ~SharedResource();

    // The object the resource was built from; it may be an Indirect.
    virtual Obj* GetSDFObj() const = 0;

    // The process-wide recursive lock of every handle chain and every cache. Made on
    // first use and never destroyed, so that handles released at exit still find it.
    static std::recursive_mutex& GetMutex();
};

} // namespace plx::SDF
