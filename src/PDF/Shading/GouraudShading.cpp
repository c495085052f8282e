/*
 * Decodes a mesh stream into vertices, triangles and edges on first request and hands out views of
 * the stored lists. Parse reads the vertices in stream order; free-form meshes are linked vertex
 * by vertex in AddFreeFormVertex, lattices in one go by BuildLattice once the vertices are in. The
 * lists are filled under m_lock and left alone after a successful read, which keeps the pointers
 * in earlier views valid.
 */
#include "PDF/Shading/GouraudShading.h"

#include <memory>

#include "Common/Exception.h"
#include "Filters/BitStreamReader.h"
#include "Filters/Filter.h"
#include "PDF/Shading/MeshDecoder.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Shd {

GouraudMesh GouraudShading::GetGouraudMesh() const {
    std::lock_guard guard(m_lock);
    if (!m_parsed) {
        Parse();
        // Set after Parse returns, so a read that raises is tried again on the next call.
        m_parsed = true;
    }
    GouraudMesh mesh;
    mesh.vertex_count = static_cast<uint32_t>(m_vertices.size());
    mesh.triangle_count = static_cast<uint32_t>(m_triangles.size());
    mesh.edge_count = static_cast<uint32_t>(m_edges.size());
    mesh.vertices = m_vertices.empty() ? nullptr : m_vertices.data();
    mesh.triangles = m_triangles.empty() ? nullptr : m_triangles.data();
    mesh.edges = m_edges.empty() ? nullptr : m_edges.data();
    return mesh;
}

void GouraudShading::Parse() const {
    // Nothing half-read stays when reading raises: the next request reads from the start.
    struct ClearOnFailure {
        const GouraudShading& shading;
        bool done = false;
        // Also runs while an exception unwinds; done is still false then, and the partial lists
        // are emptied.
        ~ClearOnFailure() {
            if (done) return;
            shading.m_vertices.clear();
            shading.m_triangles.clear();
            shading.m_edges.clear();
        }
    } cleanup{*this};
    m_vertices.clear();
    m_triangles.clear();
    m_edges.clear();
    {
        const MeshDecoder decoder(*GetSDFObj(), m_lattice ? 5 : 4, m_base_cs);
        std::unique_ptr<Filters::Filter> data = GetSDFObj()->GetDecodedStream();
        Filters::BitStreamReader reader(data.get(), 8);
        uint32_t raw[MeshDecoder::kMaxRanges];
        // One colour value serves every vertex: an index above the palette keeps the colour
        // of the vertex before.
        ColorValue color;
        int state = 0;
        while (reader.HasMoreData()) {
            PLX_VERIFY_AS(m_vertices.size() < kMaxVertices, "vertices<kMaxVertices",
                          "Too many vertices in mesh shading");
            // A lattice vertex carries no flag, so no bits are read for it. The reads below must
            // keep the stream's order: flag, x, y, colour.
            const uint32_t flag = m_lattice ? 0 : reader.GetSample(decoder.BitsPerFlag());
            MeshVertex& v = m_vertices.emplace_back();
            v.x = decoder.DecodeX(reader.GetSample(decoder.BitsPerCoordinate()));
            v.y = decoder.DecodeY(reader.GetSample(decoder.BitsPerCoordinate()));
            decoder.ReadColor(reader, raw);
            decoder.DecodeColor(raw, color);
            v.color = color;
            // The next vertex starts on a byte boundary: one that takes 44 bits is followed by 4
            // skipped bits.
            reader.SkipToByte();
            if (!m_lattice)
                AddFreeFormVertex(static_cast<uint32_t>(m_vertices.size() - 1), flag, state);
        }
        if (m_lattice) BuildLattice(static_cast<uint32_t>(decoder.VerticesPerRow()));
    }
    cleanup.done = true;
}

// Adds vertex i to the strip. States 0 to 2 count the vertices gathered for a new triangle, whose
// flags are ignored; state 3 means that a triangle exists to continue from. After each triangle
// (a, b, c) the last two edges in m_edges are b-c and then c-a, and the branches below depend on
// that order.
void GouraudShading::AddFreeFormVertex(uint32_t i, uint32_t flag, int& state) const {
    const int32_t t = static_cast<int32_t>(m_triangles.size());
    switch (state) {
    case 0:
    case 1:
        ++state;
        return;
    case 2:
        m_triangles.push_back({i - 2, i - 1, i, true});
        m_edges.push_back({i - 2, i - 1, t, -1, -1});
        m_edges.push_back({i - 1, i, t, -1, -1});
        m_edges.push_back({i, i - 2, t, -1, -1});
        state = 3;
        return;
    default:
        break;
    }
    // A copy, since push_back may move the list's storage.
    const MeshTriangle last = m_triangles.back();
    if (flag == 1) {
        m_triangles.push_back({last.b, last.c, i, true});
        // The shared edge b-c is second from the end, so it must be linked before new edges are
        // appended. With triangle (0, 1, 2), vertex 3 and flag 1 give triangle (1, 2, 3) across
        // edge 1-2; flag 2 gives (0, 2, 3) across edge 2-0.
        m_edges[m_edges.size() - 2].neighbor = t;
        m_edges.push_back({i, last.c, t, -1, -1});
        m_edges.push_back({last.b, i, t, -1, -1});
    } else if (flag == 2) {
        m_triangles.push_back({last.a, last.c, i, true});
        m_edges.back().neighbor = t;
        m_edges.push_back({last.c, i, t, -1, -1});
        m_edges.push_back({i, last.a, t, -1, -1});
    } else {
        // Flag 0 (or a flag the format does not have) starts a new strip with this vertex.
        state = 1;
    }
}

// Splits each cell of the vertex grid, w vertices per row, into two triangles along the diagonal
// from i + 1 to i + w. A cell records its top, diagonal and right edges; left and bottom edges are
// added just at the mesh border, so a shared edge is stored once.
void GouraudShading::BuildLattice(uint32_t w) const {
    // Vertices after the last complete row belong to no triangle.
    const uint32_t rows = static_cast<uint32_t>(m_vertices.size() / w);
    if (rows < 2) return;
    const int32_t row_cells = static_cast<int32_t>(w - 1);
    int32_t m = 0; // the cell's number; its triangles are 2m and 2m + 1
    for (uint32_t r = 0; r + 1 < rows; ++r) {
        for (uint32_t c = 0; c + 1 < w; ++c, ++m) {
            const uint32_t i = r * w + c;
            m_triangles.push_back({i, i + 1, i + w, true});
            m_triangles.push_back({i + 1, i + w, i + w + 1, true});
            // The second triangle of the cell one row up. With w = 3, cell 2 starts the second row
            // and gets 2 * 2 + 1 - 2 * 2 = 1, the second triangle of cell 0.
            const int32_t above = r > 0 ? 2 * m + 1 - 2 * row_cells : -1;
            const int32_t next = c + 2 < w ? 2 * m + 2 : -1;
            // On the top and right borders tri is -1 and the cell's own triangle stands in
            // neighbor.
            m_edges.push_back({i, i + 1, above, 2 * m, -1});
            m_edges.push_back({i + 1, i + w, 2 * m + 1, 2 * m, -1});
            m_edges.push_back({i + 1, i + w + 1, next, 2 * m + 1, -1});
            if (c == 0) m_edges.push_back({i, i + w, 2 * m, -1, -1});
            if (r + 2 == rows) m_edges.push_back({i + w, i + w + 1, 2 * m + 1, -1, -1});
        }
    }
}

} // namespace plx::PDF::Shd
