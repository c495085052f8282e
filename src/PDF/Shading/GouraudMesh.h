#pragma once

#include <cstdint>

#include "PDF/ColorValue.h"

namespace plx::PDF::Shd {

// One vertex of a triangle mesh: its position in shading space and its final colour in
// the shading's colour space (the base space of an Indexed space), functions applied.
// The patch tessellation also fills the boundary links and the patch parameters; vertices
// read from a mesh stream keep the defaults.
struct MeshVertex {
    double x = 0;
    double y = 0;
    ColorValue color;
    int32_t next_boundary_edge = -1;
    int32_t prev_boundary_edge = -1;
    double u = -1.0;
    double v = -1.0;
    bool used = false;
};

// A triangle: three indices into the vertex list.
struct MeshTriangle {
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
    bool visible = true;
};

// An edge between two vertices with the triangles on its two sides (-1: none) and, where
// the producer sets it, the vertex opposite the edge (-1 otherwise).
struct MeshEdge {
    uint32_t from = 0;
    uint32_t to = 0;
    int32_t tri = -1;
    int32_t neighbor = -1;
    int32_t opposite = -1;
};

// A view of one triangle mesh: counts and pointers into lists owned by the shading that
// handed it out (each pointer null when its count is 0). Valid as the producer states:
// for a triangle-mesh shading as long as the shading lives.
struct GouraudMesh {
    uint32_t vertex_count = 0;
    uint32_t triangle_count = 0;
    uint32_t edge_count = 0;
    const MeshVertex* vertices = nullptr;
    const MeshTriangle* triangles = nullptr;
    const MeshEdge* edges = nullptr;
    // Edges on the outline of a tessellated patch; 0 and null for mesh streams.
    uint32_t boundary_edge_count = 0;
    const int32_t* boundary_edges = nullptr;
};

} // namespace plx::PDF::Shd
