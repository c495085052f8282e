/*
 * Checks how shading streams of types 4 and 5 become a GouraudMesh of vertices, triangles and
 * edges. The helpers build the vertex bytes, wrap them in a stream object, ask the Shading for its
 * mesh and turn the mesh arrays into plain lists to compare. The tests then go through the stages
 * in turn: joining vertices into triangles, unpacking bits, working out colours, and refusing bad
 * data or entries.
 */
#include "PDF/Shading/GouraudShading.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "PDF/ObjectFixture.h"
#include "PDF/Shading.h"
#include "Support/Raises.h"

using plx::PDF::Shading;
using plx::PDF::Shd::GouraudMesh;
using plx::PDF::Shd::ShadingImpl;
using plx::test::ObjectFixture;

namespace {

// Free-form vertices of one byte each for flag, x, y and grey.
std::string FreeForm(const std::vector<std::vector<int>>& vertices) {
    // Each number becomes one byte with nothing between them, so the vertex {0, 10, 0, 51} takes
    // four bytes.
    std::string data;
    for (const auto& v : vertices)
        for (int b : v) data += static_cast<char>(b);
    return data;
}

// The Decode ranges for x and y match the range of a byte, so coordinates come out unchanged. Grey
// is scaled down to 0 to 1, so that a byte of 51 gives 0.2.
const char* const kFreeFormGray = "/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 8 "
                                  "/BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 255 0 255 0 1]";

using Edge = std::tuple<uint32_t, uint32_t, int32_t, int32_t>;

// Lists edges in mesh order as from, to, triangle and neighbour, where -1 means no triangle on
// that side. It also checks on the way that opposite is still -1 in each edge.
std::vector<Edge> Edges(const GouraudMesh& mesh) {
    std::vector<Edge> edges;
    for (uint32_t i = 0; i < mesh.edge_count; ++i) {
        const auto& e = mesh.edges[i];
        EXPECT_EQ(-1, e.opposite);
        edges.emplace_back(e.from, e.to, e.tri, e.neighbor);
    }
    return edges;
}

// Lists the vertex indices of each triangle in mesh order and checks on the way that each is
// marked visible.
std::vector<std::vector<uint32_t>> Triangles(const GouraudMesh& mesh) {
    std::vector<std::vector<uint32_t>> tris;
    for (uint32_t i = 0; i < mesh.triangle_count; ++i) {
        EXPECT_TRUE(mesh.triangles[i].visible);
        tris.push_back({mesh.triangles[i].a, mesh.triangles[i].b, mesh.triangles[i].c});
    }
    return tris;
}

// The Shading is a temporary that is gone when this returns, yet the callers go on reading the
// mesh, so its arrays must outlast that handle.
GouraudMesh Mesh(ObjectFixture& fx, const std::string& entries, const std::string& data) {
    return Shading(fx.Get(fx.AddStream(entries, data))).GetImpl()->GetGouraudMesh();
}

} // namespace

TEST(GouraudShadingTest, FreeFormFlagsContinueStripsAndFansOrStartAgain) {
    ObjectFixture fx;
    // Flag 1 reuses the last two vertices of the triangle before, so vertex 3 makes (1, 2, 3) out
    // of (0, 1, 2). Flag 2 reuses its first and last, so vertex 4 makes (1, 3, 4).
    const GouraudMesh mesh = Mesh(
        fx, kFreeFormGray,
        FreeForm(
            {{0, 0, 0, 0}, {0, 10, 0, 51}, {0, 0, 10, 102}, {1, 10, 10, 153}, {2, 20, 10, 204}}));
    EXPECT_EQ(5u, mesh.vertex_count);
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{0, 1, 2}, {1, 2, 3}, {1, 3, 4}}),
              Triangles(mesh));
    // Three triangles have nine sides, two of them shared, which leaves seven edges. A shared edge
    // is listed once, under the earlier triangle with the later one as its neighbour: 1 to 2
    // belongs to triangle 0 and borders triangle 1.
    EXPECT_EQ((std::vector<Edge>{{0, 1, 0, -1},
                                 {1, 2, 0, 1},
                                 {2, 0, 0, -1},
                                 {3, 2, 1, -1},
                                 {1, 3, 1, 2},
                                 {3, 4, 2, -1},
                                 {4, 1, 2, -1}}),
              Edges(mesh));
    EXPECT_EQ(10, mesh.vertices[1].x);
    EXPECT_EQ(10, mesh.vertices[2].y);
    // 153 / 255 = 0.6.
    EXPECT_NEAR(0.6, mesh.vertices[3].color[0], 1e-15);
    // Building the mesh leaves the boundary data at its starting values, with no boundary edges
    // counted and no array for them.
    EXPECT_EQ(-1, mesh.vertices[3].next_boundary_edge);
    EXPECT_EQ(-1.0, mesh.vertices[3].u);
    EXPECT_FALSE(mesh.vertices[3].used);
    EXPECT_EQ(0u, mesh.boundary_edge_count);
    EXPECT_EQ(nullptr, mesh.boundary_edges);

    // Flag 3 (none the format has) starts a new triangle like 0; leftovers join none.
    const GouraudMesh restart = Mesh(
        fx, kFreeFormGray,
        FreeForm(
            {{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {3, 5, 5, 0}, {0, 6, 5, 0}, {0, 5, 6, 0}}));
    // Vertex 3 opens a new triangle and the next two complete it; their own flags play no part.
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{0, 1, 2}, {3, 4, 5}}), Triangles(restart));
    const GouraudMesh leftovers =
        Mesh(fx, kFreeFormGray,
             FreeForm({{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 5, 5, 0}, {0, 6, 5, 0}}));
    // The last two vertices are counted, but without a third they make no triangle.
    EXPECT_EQ(5u, leftovers.vertex_count);
    EXPECT_EQ(1u, leftovers.triangle_count);
}

TEST(GouraudShadingTest, LatticeJoinsCompleteRowsIntoCells) {
    ObjectFixture fx;
    const std::string lattice = "/ShadingType 5 /ColorSpace /DeviceGray /BitsPerCoordinate 8 "
                                "/BitsPerComponent 8 /Decode [0 255 0 255 0 1] /VerticesPerRow ";
    // Lattice vertices carry no flag, so each is three bytes: x, y and grey. Twelve bytes are four
    // vertices in two rows of two, and the one cell is cut along the diagonal from 1 to 2.
    const GouraudMesh two = Mesh(fx, lattice + "2", std::string(12, '\x01'));
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{0, 1, 2}, {1, 2, 3}}), Triangles(two));
    // In a lattice either side of an edge can be empty, so -1 appears as the triangle as well as
    // the neighbour. Only the diagonal from 1 to 2 has a triangle on both sides.
    EXPECT_EQ((std::vector<Edge>{
                  {0, 1, -1, 0}, {1, 2, 1, 0}, {1, 3, -1, 1}, {0, 2, 0, -1}, {2, 3, 1, -1}}),
              Edges(two));

    // Seven vertices of three a row: two complete rows, four triangles, one left over.
    const GouraudMesh three = Mesh(fx, lattice + "3", std::string(21, '\x01'));
    EXPECT_EQ(7u, three.vertex_count);
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{0, 1, 3}, {1, 3, 4}, {1, 2, 4}, {2, 4, 5}}),
              Triangles(three));
    // Two rows of three have four edges along the rows, three between them and two diagonals.
    EXPECT_EQ(9u, three.edge_count); // every lattice edge once

    // Three rows of two: the second row's cells see the cell above.
    const GouraudMesh tall = Mesh(fx, lattice + "2", std::string(18, '\x01'));
    ASSERT_EQ(4u, tall.triangle_count);
    // With two rows this edge was the outer border and had no neighbour. The third row adds
    // triangle 2 below it, so the entry already made has to be completed.
    EXPECT_EQ(Edge(2, 3, 1, 2), Edges(tall)[4]);
    EXPECT_EQ(ShadingImpl::e_lattice_form_gouraud_shading,
              Shading(fx.Get(fx.AddStream(lattice + "2", ""))).GetType());

    // The row length is checked even when the stream has no vertices.
    EXPECT_RAISES(Mesh(fx, lattice + "1", ""), "vertices_per_row>=2",
                  "VerticesPerRow must be greater than 2");
}

TEST(GouraudShadingTest, VerticesArePackedAndStartOnByteBoundaries) {
    ObjectFixture fx;
    // Flag 2 bits, x and y 8 bits, three 8-bit colours: 42 bits padded to 6 bytes.
    const std::string rgb = "/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 "
                            "/BitsPerComponent 8 /BitsPerFlag 2 /Decode [0 255 0 255 0 1 0 1 0 1]";
    // Builds each record as one number and writes its six bytes with the highest first, because
    // the stream is read from the top bit down.
    std::string data;
    for (int v = 0; v < 3; ++v) {
        // 00 + x=128 + y=v + r,g,b = 255, 0, 51, then 6 bits of padding.
        const uint64_t bits = (uint64_t(128) << 32) | (uint64_t(v) << 24) | (uint64_t(255) << 16) |
                              (uint64_t(0) << 8) | 51;
        const uint64_t record = bits << 6;
        for (int b = 5; b >= 0; --b) data += static_cast<char>((record >> (8 * b)) & 0xFF);
    }
    const GouraudMesh mesh = Mesh(fx, rgb, data);
    ASSERT_EQ(3u, mesh.vertex_count);
    EXPECT_EQ(128.0, mesh.vertices[2].x);
    EXPECT_EQ(2.0, mesh.vertices[2].y);
    EXPECT_EQ(1.0, mesh.vertices[2].color[0]);
    // 51 / 255 = 0.2, and the six padding bits must not shift the next vertex.
    EXPECT_NEAR(0.2, mesh.vertices[2].color[2], 1e-15);

    // Flag 2 bits, coordinates 4 bits, one 4-bit colour: 14 bits, so the next vertex
    // starts at the third byte.
    const std::string small = "/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 4 "
                              "/BitsPerComponent 4 /BitsPerFlag 2 /Decode [0 15 0 15 0 15]";
    // 00 0011 0101 1111 00 | 00 0001 0010 0011 00
    const GouraudMesh packed = Mesh(fx, small, std::string("\x0D\x7C\x04\x8C", 4));
    // Four bytes hold exactly two padded vertices. Reading on without the padding would start the
    // second one two bits early and garble its values.
    ASSERT_EQ(2u, packed.vertex_count);
    EXPECT_EQ(3, packed.vertices[0].x);
    EXPECT_EQ(5, packed.vertices[0].y);
    // The decoded colour is 15 and not cut to 1: the value follows the Decode range alone.
    EXPECT_EQ(15, packed.vertices[0].color[0]);
    EXPECT_EQ(1, packed.vertices[1].x);
    EXPECT_EQ(2, packed.vertices[1].y);
    EXPECT_EQ(3, packed.vertices[1].color[0]);
}

TEST(GouraudShadingTest, ColoursComeFromFunctionsOrThePalette) {
    ObjectFixture fx;
    const std::string red_to_blue =
        "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";
    // With a Function the stream holds one parameter per vertex, not three colours, so Decode has
    // a single colour pair. A byte of 51 gives 0.2, which the function turns into 0.8 red and 0.2
    // blue.
    const GouraudMesh mesh =
        Mesh(fx,
             std::string("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 "
                         "/BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 1 0 1] "
                         "/Function ") +
                 red_to_blue,
             FreeForm({{0, 0, 0, 0}, {0, 0, 0, 51}, {0, 0, 0, 255}}));
    EXPECT_EQ(1.0, mesh.vertices[0].color[0]);
    EXPECT_NEAR(0.8, mesh.vertices[1].color[0], 1e-15);
    EXPECT_NEAR(0.2, mesh.vertices[1].color[2], 1e-15);

    // Palette: index 1 is green; index 7 lies above it and keeps the vertex before's.
    const std::string indexed = "/ShadingType 4 /ColorSpace [/Indexed /DeviceRGB 1 <FF0000 "
                                "00FF00>] /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag "
                                "8 /Decode [0 1 0 1 0 255]";
    // The colour range [0 255] makes the byte itself the palette index.
    const GouraudMesh palette =
        Mesh(fx, indexed, FreeForm({{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 7}}));
    EXPECT_EQ(1.0, palette.vertices[0].color[0]);
    EXPECT_EQ(1.0, palette.vertices[1].color[1]);
    EXPECT_EQ(0.0, palette.vertices[2].color[0]);
    EXPECT_EQ(1.0, palette.vertices[2].color[1]);

    // The extra Decode pair means two colour values per vertex, so a vertex now takes five bytes.
    // An indexed colour has just one value, its index.
    const std::string two_ranges = "/ShadingType 4 /ColorSpace [/Indexed /DeviceRGB 1 <FF0000 "
                                   "00FF00>] /BitsPerCoordinate 8 /BitsPerComponent 8 "
                                   "/BitsPerFlag 8 /Decode [0 1 0 1 0 255 0 1]";
    // Raised at the first vertex, not at all without vertices.
    EXPECT_EQ(0u, Mesh(fx, two_ranges, "").vertex_count);
    EXPECT_RAISES(Mesh(fx, two_ranges, FreeForm({{0, 0, 0, 0, 0}})), "comps==1",
                  "Invalid parameter in type 4 shading");
    // This combination is refused from the entries alone, even for an empty stream.
    EXPECT_RAISES(Mesh(fx, indexed + " /Function " + red_to_blue, ""), "!indexed_color",
                  "Indexed color space is not allowed if evaluation function is present");
}

TEST(GouraudShadingTest, TruncatedStreamRaisesAndTheNextRequestReadsAgain) {
    ObjectFixture fx;
    // The second vertex breaks off after two of its four bytes.
    const Shading s(fx.Get(fx.AddStream(kFreeFormGray, FreeForm({{0, 1, 2, 3}, {0, 4}}))));
    // A failed read must leave nothing behind: the second request has to raise again instead of
    // handing out a half-built mesh.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_RAISES(s.GetImpl()->GetGouraudMesh(), "false",
                      "BitsPerSample per sample is not valid.");
    }
    const Shading good(fx.Get(fx.AddStream(kFreeFormGray, FreeForm({{0, 1, 2, 3}}))));
    const GouraudMesh first = good.GetImpl()->GetGouraudMesh();
    const GouraudMesh second = good.GetImpl()->GetGouraudMesh();
    // Equal vertices show that a mesh read successfully is kept, and that the second request
    // doesn't read the stream again.
    EXPECT_EQ(first.vertices, second.vertices);
    EXPECT_EQ(1u, second.vertex_count);
    // One vertex makes no triangle, and the arrays are then null, so callers should go by the
    // counts.
    EXPECT_EQ(nullptr, second.triangles);
    EXPECT_EQ(nullptr, second.edges);
}

// Each case spoils one thing. With one colour component Decode needs six numbers and the fourth
// case has five; the last case has a function with three outputs for a colour space of one
// component.
TEST(GouraudShadingTest, MalformedEntriesAreRefused) {
    struct Case {
        std::string entries;
        const char* message;
    } cases[] = {
        {"/ShadingType 4 /ColorSpace /DeviceGray /BitsPerComponent 8 /BitsPerFlag 8 "
         "/Decode [0 1 0 1 0 1]",
         "The dictionary does not contain required key: BitsPerCoordinate"},
        {"/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
         "/Decode [0 1 0 1 0 1]",
         "The dictionary does not contain required key: BitsPerFlag"},
        {"/ShadingType 5 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
         "/Decode [0 1 0 1 0 1]",
         "The dictionary does not contain required key: VerticesPerRow"},
        {"/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
         "/BitsPerFlag 8 /Decode [0 1 0 1 0]",
         "Bad Decode array"},
        {"/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 0 /BitsPerComponent 8 "
         "/BitsPerFlag 8 /Decode [0 1 0 1 0 1]",
         "BitsPerSample per sample is not valid."},
        {"/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 40 "
         "/BitsPerFlag 8 /Decode [0 1 0 1 0 1]",
         "BitsPerSample per sample is not valid."},
        {"/ShadingType 5 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
         "/VerticesPerRow 2 /Decode [0 1 0 1 0 1] /Function << /FunctionType 2 /Domain [0 1] "
         "/C1 [1 1 1] /N 1 >>",
         "Bad Function entry in Type 4 shading"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        ObjectFixture fx;
        // The stream is empty, so the error can come only from the entries and not from reading
        // vertices.
        EXPECT_RAISES_MSG(Mesh(fx, c.entries, ""), c.message);
    }
    ObjectFixture fx;
    // The entries are all in order here, but the object is a plain dictionary. The Shading can
    // still be made from it; the error comes when the mesh asks for the stream data.
    const int dict = fx.Add("<< /ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 8 "
                            "/BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 1 0 1] >>");
    EXPECT_RAISES_MSG(Shading(fx.Get(dict)).GetImpl()->GetGouraudMesh(),
                      "GetDecodedStream() can't be invoked on Obj of this type.");
}
