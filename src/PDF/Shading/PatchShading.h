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

    // Bound on the cells of all patches of one request together (each cell gives two
    // triangles); patches past it get one cell each.
    static constexpr size_t kMaxMeshCells = size_t(1) << 20;

    // One mesh per visible patch (device box meeting `clip`), in patch order, for a device
    // matrix, a device clip, a geometric tolerance in device units and whether folded
    // patches are resolved. The first request parses the stream. Results stay in the
    // patches: a request equal to the last one does nothing, and one that changes only the
    // translation and skew of the matrix or the clip keeps every patch's cells. The meshes
    // point into the patches and stay valid until the next request, Parse or destruction.
    // Raises what Parse raises, "NULL ColorSpace", "Color value invalid" and "Bad parameter
    // values"; `out` is then left as it was, and the next request starts afresh.
    void GetGouraudMeshes(std::vector<GouraudMesh>& out, const Common::Matrix2D& device,
                          const Rect& clip, double tolerance, bool fold) override;
    // Brings every patch up to date with the stored request: everything again when the
    // tolerance, the scale (a, d) or the fold flag changed, else only visibility, folds and
    // triangles when the other matrix terms or the clip did.
    void UpdatePatches(bool tolerance_changed, bool scale_changed, bool other_changed,
                       bool clip_changed, bool fold_changed);
    // Chooses the patch's u and v samples: its boundary curves are split until every piece
    // lies within the tolerance of its chord in device space; a curve whose ends fall in
    // one device pixel is split by colour instead, up to the patch's extent over the
    // tolerance. A small patch gets {0, 1} both ways.
    void subdPatchEdges(ShadingPatch& patch, bool small);

    // The patches in stream order and their component count; valid until the next Parse.
    const std::vector<std::unique_ptr<ShadingPatch>>& GetPatches() const { return m_patches; }
    int32_t GetComponentCount() const { return m_component_count; }

protected:
    // Parse for both kinds: tensor records carry 16 points, Coons records 12.
    void ReadPatches(bool tensor);

    std::recursive_mutex m_lock;
    std::vector<std::unique_ptr<ShadingPatch>> m_patches;
    int32_t m_component_count = 0;

private:
    // The last request.
    bool m_tessellated = false;
    Common::Matrix2D m_matrix;
    Rect m_clip;
    double m_tolerance = 1.0;
    double m_color_tolerance = 1.0 / 128;
    bool m_fold = false;
};

} // namespace plx::PDF::Shd
