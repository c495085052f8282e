#pragma once

#include <mutex>
#include <vector>

#include "PDF/Shading/GouraudMesh.h"
#include "PDF/Shading/ShadingImpl.h"

namespace plx::PDF::Shd {

class MeshDecoder;

// A triangle-mesh shading: free-form (ShadingType 4, each vertex carrying an edge flag
// that says how it joins the triangle before) or lattice-form (ShadingType 5, rows of
// /VerticesPerRow vertices). The stream is read on the first GetGouraudMesh, under the
// shading's lock, into vertex, triangle and edge lists with every vertex colour final;
// after a successful read the lists never change, and views of them stay valid as long
// as the shading. A failed read leaves the shading unread, so the next request reads
// again.
class GouraudShading final : public ShadingImpl {
public:
    // Bound on the vertices of one mesh, far above real meshes: a small stream can decode
    // to gigabytes of vertex records.
    static constexpr uint32_t kMaxVertices = uint32_t(1) << 20;

    GouraudShading(SDF::Obj* obj, bool lattice) : ShadingImpl(obj), m_lattice(lattice) {}

    Type GetType() const override {
        return m_lattice ? e_lattice_form_gouraud_shading : e_free_form_gouraud_shading;
    }
    // Raises what reading the entries raises (MeshDecoder), "Invalid parameter in type 4
    // shading" for an Indexed space with other than one colour value, "BitsPerSample per
    // sample is not valid." for a stream that ends inside a vertex, and "Too many vertices
    // in mesh shading" past kMaxVertices.
    GouraudMesh GetGouraudMesh() const override;

private:
    // Reads the stream into the lists; raises with the lists emptied.
    void Parse() const;
    // Appends the triangle and edges that the free-form vertex `i` with edge flag `flag`
    // makes; `state` counts the vertices towards the first triangle of a strip.
    void AddFreeFormVertex(uint32_t i, uint32_t flag, int& state) const;
    // Joins complete rows of `w` vertices into two triangles per cell.
    void BuildLattice(uint32_t w) const;

    bool m_lattice;
    mutable std::mutex m_lock;
    mutable bool m_parsed = false;
    mutable std::vector<MeshVertex> m_vertices;
    mutable std::vector<MeshTriangle> m_triangles;
    mutable std::vector<MeshEdge> m_edges;
};

} // namespace plx::PDF::Shd
