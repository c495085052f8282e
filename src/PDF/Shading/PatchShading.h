#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "PDF/Shading/ShadingImpl.h"
#include "PDF/Shading/ShadingPatch.h"

namespace plx::PDF::Shd {

// What Coons (ShadingType 6) and tensor-product (ShadingType 7) patch meshes share: the
// patch list, read from the stream by Parse (each patch's corner colours final), and the
// lock that guards it. Patches are handed to their users as triangle meshes by the patch
// tessellation.
class PatchShading : public ShadingImpl {
public:
    // Bound on the patches of one mesh, far above real meshes: a small stream can decode
    // to gigabytes of patch records.
    static constexpr size_t kMaxPatches = size_t(1) << 18;

    explicit PatchShading(SDF::Obj* obj) : ShadingImpl(obj) {}
    ~PatchShading() override;

    // Reads the dictionary and the stream into a new patch list, under the shading's lock.
    // Raises what reading the entries raises (MeshDecoder), "Invalid edge flag in type N
    // shading", "Invalid parameter in type N shading" (a palette or functions with other
    // than one colour value), "BitsPerSample per sample is not valid." for data that ends
    // inside a patch, and "Too many patches in mesh shading" past kMaxPatches. The patches
    // read before a failure stay in the list, the one being read included.
    virtual void Parse() = 0;

    // TODO(#22): the tessellation of patches into meshes; raises "Not Implemented" until
    // then.
    void GetGouraudMeshes(std::vector<GouraudMesh>& out, const Common::Matrix2D& device,
                          const Rect& clip, double tolerance, bool fold) override;

    // The patches in stream order and their component count; valid until the next Parse.
    const std::vector<std::unique_ptr<ShadingPatch>>& GetPatches() const { return m_patches; }
    int32_t GetComponentCount() const { return m_component_count; }

protected:
    // Parse for both kinds: tensor records carry 16 points, Coons records 12.
    void ReadPatches(bool tensor);

    std::recursive_mutex m_lock;
    std::vector<std::unique_ptr<ShadingPatch>> m_patches;
    int32_t m_component_count = 0;
};

} // namespace plx::PDF::Shd
