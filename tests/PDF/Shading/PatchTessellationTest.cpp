#include "PDF/Shading/PatchShading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PDF/ObjectFixture.h"
#include "PDF/Shading.h"
#include "PDF/Shading/CellBucketGrid.h"
#include "PDF/Shading/CoonsPatch.h"
#include "PDF/Shading/FoldSegment.h"
#include "Support/DecodeAll.h"
#include "Support/Raises.h"

using plx::Common::Matrix2D;
using plx::PDF::Rect;
using plx::PDF::Shading;
using plx::PDF::Shd::CellBucketGrid;
using plx::PDF::Shd::CoonsPatch;
using plx::PDF::Shd::FoldSegment;
using plx::PDF::Shd::GouraudMesh;
using plx::PDF::Shd::MeshVertex;
using plx::PDF::Shd::PatchCell;
using plx::PDF::Shd::PatchPoint;
using plx::PDF::Shd::PatchShading;
using plx::PDF::Shd::SegmentsIntersect;
using plx::test::ObjectFixture;

namespace {

// A Coons patch over [0, size]^2 with straight edges, inner control points at the thirds,
// grey corner colours c1 (p00), c2 (p03), c3 (p33), c4 (p30).
CoonsPatch Square(double size, double c1, double c2, double c3, double c4) {
    CoonsPatch patch;
    const double a = size / 3, b = 2 * size / 3, s = size;
    const PatchPoint points[12] = {{0, 0}, {0, a}, {0, b}, {0, s}, {a, s}, {b, s},
                                   {s, s}, {s, b}, {s, a}, {s, 0}, {b, 0}, {a, 0}};
    std::copy(points, points + 12, patch.m_points);
    const double colors[4] = {c1, c2, c3, c4};
    for (int c = 0; c < 4; ++c) patch.m_colors[c][0] = colors[c];
    patch.m_component_count = 1;
    patch.m_color_tolerance = 1.0 / 128;
    patch.m_clip = Rect(-1000, -1000, 1000, 1000);
    patch.m_u_samples = {0, 1};
    patch.m_v_samples = {0, 1};
    return patch;
}

// The stream of one Coons record (byte-wide flag, coordinates and grey values).
std::string Record(const std::vector<int>& coords, const std::vector<int>& colors) {
    std::string r(1, '\0');
    for (int c : coords) r += static_cast<char>(c);
    for (int c : colors) r += static_cast<char>(c);
    return r;
}

// The square of side 90 at (x, y) in stream order.
std::vector<int> SquareCoords(int x, int y) {
    const int p[12][2] = {{0, 0},   {0, 30},  {0, 60},  {0, 90}, {30, 90}, {60, 90},
                          {90, 90}, {90, 60}, {90, 30}, {90, 0}, {60, 0},  {30, 0}};
    std::vector<int> v;
    for (const auto& q : p) {
        v.push_back(x + q[0]);
        v.push_back(y + q[1]);
    }
    return v;
}

// The grey level of the vertex at (u, v) of a mesh.
double CornerColour(const GouraudMesh& mesh, double u, double v) {
    for (uint32_t i = 0; i < mesh.vertex_count; ++i)
        if (mesh.vertices[i].u == u && mesh.vertices[i].v == v) return mesh.vertices[i].color[0];
    return -1;
}

const std::string kEntries =
    "/ShadingType 6 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
    "/BitsPerFlag 8 /Decode [0 255 0 255 0 1]";

} // namespace

TEST(PatchTessellationTest, OneFlatCellGivesTwoTrianglesAndAClosedOutline) {
    CoonsPatch patch = Square(0.25, 0.5, 0.5, 0.5, 0.5);
    patch.BuildCells(true);
    ASSERT_EQ(1u, patch.m_cells.size());
    const PatchCell& cell = patch.m_cells[0];
    EXPECT_TRUE(cell.bottom && cell.right && cell.top && cell.left);
    patch.m_complete = true;
    patch.BuildTriangles();
    const GouraudMesh mesh = patch.GetMesh();
    EXPECT_EQ(4u, mesh.vertex_count);
    EXPECT_EQ(2u, mesh.triangle_count);
    EXPECT_EQ(6u, mesh.edge_count);
    EXPECT_EQ(4u, mesh.boundary_edge_count);
    EXPECT_TRUE(patch.m_complete);
    for (uint32_t i = 0; i < mesh.vertex_count; ++i) {
        EXPECT_TRUE(mesh.vertices[i].used);
        const int32_t next = mesh.vertices[i].next_boundary_edge;
        const int32_t prev = mesh.vertices[i].prev_boundary_edge;
        ASSERT_GE(next, 0);
        ASSERT_GE(prev, 0);
        EXPECT_EQ(i, mesh.edges[next].from);
        EXPECT_EQ(i, mesh.edges[prev].to);
    }
    // A convex cell is cut along c0-c2: triangles (c0, c1, c2) and (c0, c2, c3), the grid
    // numbering its corners (0, 0), (1, 0), (1, 1), (0, 1) as 0, 1, 3, 2.
    EXPECT_EQ(1, patch.m_cells[0].diagonal);
    EXPECT_EQ(0u, mesh.triangles[0].a);
    EXPECT_EQ(3u, mesh.triangles[1].b);
    EXPECT_EQ(2u, mesh.triangles[1].c);
}

TEST(PatchTessellationTest, ColourRefinementSplitsUntilEachCellIsFlat) {
    // Colour 1 at p33 and 0 elsewhere: the centre errors 1/4, 1/16 and 1/64 exceed 1/128,
    // 1/256 does not, so the cell is refined three levels deep.
    CoonsPatch patch = Square(100, 0, 0, 1, 0);
    patch.BuildCells(true);
    patch.BuildTriangles();
    const GouraudMesh mesh = patch.GetMesh();
    EXPECT_EQ(64u, patch.m_cells.size());
    EXPECT_EQ(4u + 5 * 21, mesh.vertex_count);
    EXPECT_EQ(128u, mesh.triangle_count);
    EXPECT_EQ(384u, mesh.edge_count);
    EXPECT_EQ(32u, mesh.boundary_edge_count);
    // Edges 6k to 6k + 5 and triangles 2k, 2k + 1 belong to cell k.
    for (uint32_t e = 0; e < mesh.edge_count; ++e) {
        EXPECT_EQ(static_cast<int32_t>(e / 3), mesh.edges[e].tri);
        EXPECT_EQ(-1, mesh.edges[e].neighbor);
        const auto& t = mesh.triangles[e / 3];
        for (uint32_t corner : {mesh.edges[e].from, mesh.edges[e].to,
                                static_cast<uint32_t>(mesh.edges[e].opposite)})
            EXPECT_TRUE(corner == t.a || corner == t.b || corner == t.c);
    }
    for (uint32_t t = 0; t < mesh.triangle_count; ++t) EXPECT_TRUE(mesh.triangles[t].visible);
    // Equal corner colours never split.
    CoonsPatch plain = Square(100, 0.3, 0.3, 0.3, 0.3);
    plain.BuildCells(true);
    EXPECT_EQ(1u, plain.m_cells.size());
}

TEST(PatchTessellationTest, SplitsPutSideMidpointsOnTheChordAndTheCentreOnTheSurface) {
    CoonsPatch patch = Square(90, 0, 0, 0, 0);
    patch.m_points[11] = {30, -60}; // the bottom curve bends down
    patch.m_points[10] = {60, -60};
    patch.BuildCells(false);
    std::vector<size_t> parts;
    patch.SplitCell(0, parts);
    ASSERT_EQ(4u, parts.size());
    EXPECT_TRUE(patch.m_cells[0].split);
    const MeshVertex& m0 = patch.m_vertices[4]; // midpoint of c0-c1
    EXPECT_EQ(45, m0.x);
    EXPECT_EQ(0, m0.y);
    MeshVertex on_surface;
    patch.Eval(on_surface, 0.5, 0.5, 1, false, true);
    EXPECT_EQ(on_surface.y, patch.m_vertices[8].y);
    EXPECT_TRUE(patch.m_cells[parts[0]].bottom && patch.m_cells[parts[0]].left);
    EXPECT_FALSE(patch.m_cells[parts[0]].top || patch.m_cells[parts[0]].right);
    EXPECT_TRUE(patch.m_cells[parts[2]].top && patch.m_cells[parts[2]].right);
}

TEST(PatchTessellationTest, DiagonalFollowsTheShapeOfTheCell) {
    CoonsPatch patch = Square(90, 0, 0, 0, 0);
    patch.BuildCells(false);
    EXPECT_EQ(1, patch.ChooseDiagonal(patch.m_cells[0]));
    // c3 strictly inside the triangle c0, c1, c2.
    patch.m_vertices[patch.m_cells[0].c[3]].x = 60;
    patch.m_vertices[patch.m_cells[0].c[3]].y = 30;
    EXPECT_EQ(0, patch.ChooseDiagonal(patch.m_cells[0]));
    patch.m_cells[0].diagonal = -1;
    patch.BuildTriangles();
    EXPECT_EQ(0, patch.m_cells[0].diagonal);
    EXPECT_EQ(1u, patch.m_triangles[0].a); // (c1, c3, c0)
    EXPECT_EQ(2u, patch.m_triangles[0].b);
}

TEST(PatchTessellationTest, CellsOutsideTheClipMakeNoTriangles) {
    CoonsPatch patch = Square(90, 0, 0, 0, 0);
    patch.m_clip = Rect(200, 200, 300, 300);
    patch.BuildCells(true);
    patch.m_complete = true;
    patch.BuildTriangles();
    EXPECT_FALSE(patch.m_complete);
    EXPECT_EQ(0u, patch.GetMesh().triangle_count);
    EXPECT_EQ(nullptr, patch.GetMesh().triangles);
    for (const MeshVertex& v : patch.m_vertices) EXPECT_FALSE(v.used);
    // Touching the clip along a line is not meeting it.
    patch.m_clip = Rect(90, 0, 100, 90);
    EXPECT_FALSE(patch.IsCellVisible(patch.m_cells[0]));
}

TEST(PatchTessellationTest, SegmentCrossings) {
    const struct {
        const char* name;
        FoldSegment a, b;
        bool cross;
    } cases[] = {
        {"cross in the middle", {0, 0, 2, 2, 0}, {0, 2, 2, 0, 1}, true},
        {"meet at an end point", {0, 0, 1, 1, 0}, {1, 1, 2, 0, 1}, false},
        {"one ends on the other", {0, 0, 2, 0, 0}, {1, 0, 1, 2, 1}, false},
        {"parallel", {0, 0, 2, 0, 0}, {0, 1, 2, 1, 1}, false},
        {"nearly parallel", {0, 0, 1, 0, 0}, {0, -0.0001, 1, 0.0001, 1}, false},
        {"apart", {0, 0, 1, 1, 0}, {3, 0, 4, -1, 1}, false},
        {"crossing near an end", {0, 0, 100, 0, 0}, {0.5, -1, 0.5, 1, 1}, false},
        {"crossing just inside the margin", {0, 0, 100, 0, 0}, {2, -1, 2, 1, 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.cross, SegmentsIntersect(c.a, c.b, 0.001, 0.01));
        EXPECT_EQ(c.cross, SegmentsIntersect(c.b, c.a, 0.001, 0.01));
    }
    // Two pieces of one row never count.
    EXPECT_FALSE(plx::PDF::Shd::AnySegmentsCross({{0, 0, 2, 2, 3}, {0, 2, 2, 0, 3}}, true));
    EXPECT_TRUE(plx::PDF::Shd::AnySegmentsCross({{0, 0, 2, 2, 3}, {0, 2, 2, 0, 4}}, true));
    EXPECT_TRUE(plx::PDF::Shd::AnySegmentsCross({{0, 0, 2, 2, 3}, {0, 2, 2, 0, 4}}, false));
}

TEST(PatchTessellationTest, AFoldingPatchIsDetectedSplitAndOrdered) {
    CoonsPatch plain = Square(90, 0, 0, 0, 0);
    EXPECT_FALSE(plain.DetectFold());

    // A bow tie: the top edge runs backwards, so the columns u = 0 and u = 1 cross.
    CoonsPatch bow = Square(90, 0, 0, 0, 0);
    const PatchPoint points[12] = {{0, 0},   {30, 30}, {60, 60}, {90, 90}, {60, 90}, {30, 90},
                                   {0, 90},  {30, 60}, {60, 30}, {90, 0},  {60, 0},  {30, 0}};
    std::copy(points, points + 12, bow.m_points);
    EXPECT_TRUE(bow.DetectFold());

    // The left edge overshoots the top and comes back: the upper rows fold over the
    // lower ones near u = 0.
    CoonsPatch fold = Square(90, 0, 0.2, 0.6, 1);
    fold.m_points[1] = {0, 180};
    fold.m_points[2] = {0, 180};
    EXPECT_TRUE(fold.DetectFold());
    // Too few samples: neither tested nor sorted.
    fold.BuildCells(false);
    fold.ResolveFolds(1);
    EXPECT_EQ(-1, fold.m_fold_state);

    fold.m_u_samples = {0, 0.25, 0.5, 0.75, 1};
    fold.m_v_samples = {0, 0.5, 1};
    fold.BuildCells(true);
    fold.ResolveFolds(1);
    EXPECT_EQ(1, fold.m_fold_state);
    EXPECT_EQ((std::set<double>{0, 0.25, 0.5, 0.75, 1}), fold.m_v_samples); // squared
    ASSERT_FALSE(fold.m_cells.empty());
    EXPECT_GT(fold.m_cells.size(), 16u); // overlapping cells were split
    for (size_t i = 1; i < fold.m_cells.size(); ++i) {
        const PatchCell& a = fold.m_cells[i - 1];
        const PatchCell& b = fold.m_cells[i];
        EXPECT_TRUE(a.v < b.v || (a.v == b.v && a.u <= b.u)) << i;
        EXPECT_FALSE(b.split);
    }

    CoonsPatch square = Square(90, 0, 0, 0, 0);
    square.m_u_samples = {0, 0.5, 1};
    square.BuildCells(false);
    const std::vector<PatchCell> before = square.m_cells;
    square.ResolveFolds(1);
    EXPECT_EQ(0, square.m_fold_state);
    ASSERT_EQ(before.size(), square.m_cells.size());
    EXPECT_EQ(before[1].u, square.m_cells[1].u);
}

TEST(PatchTessellationTest, CellsWithoutLengthOrWithOrderedParametersNeverConflict) {
    CoonsPatch patch = Square(90, 0, 0, 0, 0);
    patch.m_u_samples = {0, 0.5, 1};
    patch.BuildCells(false);
    // The second cell starts at u = 0.5 where the first ends: ordered, however they lie.
    EXPECT_TRUE(patch.CellsConflict(patch.m_cells[0], patch.m_cells[1]));
    PatchCell& a = patch.m_cells[0];
    PatchCell b = patch.m_cells[0]; // the same place
    EXPECT_FALSE(patch.CellsConflict(a, b));
    patch.m_vertices[a.c[1]] = patch.m_vertices[a.c[0]]; // a side without length
    EXPECT_TRUE(patch.CellsConflict(a, b));
    // Cells that are not finite numbers are thin, so their splitting ends.
    patch.m_vertices[b.c[2]].x = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(patch.IsCellThin(b, 1));
}

TEST(PatchTessellationTest, BucketGridFindsCellsSharingBuckets) {
    CellBucketGrid grid;
    grid.Init(0, 100, 100, 0, 3);
    const double left[4][2] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    const double overlap[4][2] = {{30, 30}, {60, 30}, {60, 60}, {30, 60}};
    const double far[4][2] = {{80, 80}, {100, 80}, {100, 100}, {80, 100}};
    grid.AddQuad(left, 20, 20, 0);
    grid.AddQuad(overlap, 45, 45, 1);
    grid.AddQuad(far, 90, 90, 2);
    std::vector<uint32_t> out;
    grid.GetNeighbours(0, out);
    EXPECT_EQ(std::vector<uint32_t>{1}, out);
    grid.GetNeighbours(1, out);
    EXPECT_EQ(std::vector<uint32_t>{0}, out);
    grid.GetNeighbours(2, out);
    EXPECT_TRUE(out.empty());
    // A new round starts empty.
    grid.Init(0, 100, 0, 100, 2);
    grid.AddQuad(far, 90, 90, 1);
    grid.GetNeighbours(1, out);
    EXPECT_TRUE(out.empty());
    // Points that are not numbers enter nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    grid.AddSegment(nan, 0, 50, 50, 0);
    grid.GetNeighbours(0, out);
    EXPECT_TRUE(out.empty());
}

class PatchMeshTest : public ::testing::Test {
protected:
    PatchShading& Mesh(const std::string& data) {
        m_shadings.push_back(std::make_unique<Shading>(m_fx.Get(m_fx.AddStream(kEntries, data))));
        return static_cast<PatchShading&>(*m_shadings.back()->GetImpl());
    }
    std::vector<GouraudMesh> Request(PatchShading& s, const Matrix2D& m, const Rect& clip,
                                     double tolerance = 1, bool fold = false) {
        std::vector<GouraudMesh> out;
        s.GetGouraudMeshes(out, m, clip, tolerance, fold);
        return out;
    }
    ObjectFixture m_fx;
    std::vector<std::unique_ptr<Shading>> m_shadings;
};

TEST_F(PatchMeshTest, StraightPatchesNeedNoCurveSplitsAndHiddenPatchesAreLeftOut) {
    PatchShading& s = Mesh(Record(SquareCoords(0, 0), {50, 50, 50, 50}) +
                           Record(SquareCoords(150, 150), {9, 9, 9, 9}) +
                           Record(SquareCoords(50, 0), {70, 70, 70, 70}));
    const Rect clip(0, 0, 120, 120);
    const auto meshes = Request(s, Matrix2D(2, 0, 0, 2, 0, 0), clip);
    // The second patch lies outside the clip; the third meets it.
    ASSERT_EQ(2u, meshes.size());
    EXPECT_EQ(s.GetPatches()[0]->GetMesh().vertices, meshes[0].vertices);
    EXPECT_EQ(s.GetPatches()[2]->GetMesh().vertices, meshes[1].vertices);
    EXPECT_EQ((std::set<double>{0, 1}), s.GetPatches()[0]->m_u_samples);
    EXPECT_EQ((std::set<double>{0, 1}), s.GetPatches()[0]->m_v_samples);
    EXPECT_EQ(4u, meshes[0].vertex_count);
    EXPECT_DOUBLE_EQ(50 / 255.0, meshes[0].vertices[0].color[0]);
    // The third patch only partly meets the clip: its one cell still makes triangles.
    EXPECT_EQ(2u, meshes[1].triangle_count);
}

TEST_F(PatchMeshTest, RepeatedRequestsEvaluateNothingAndTranslationsKeepTheCells) {
    PatchShading& s = Mesh(Record(SquareCoords(0, 0), {0, 0, 255, 0}));
    const Rect clip(0, 0, 1000, 1000);
    const auto first = Request(s, Matrix2D(), clip);
    ASSERT_EQ(1u, first.size());
    const uint32_t vertices = first[0].vertex_count;
    EXPECT_GT(vertices, 4u);
    // Were anything evaluated again, the corner's new colour would show.
    s.GetPatches()[0]->m_colors[2][0] = 0;
    const auto again = Request(s, Matrix2D(), clip);
    ASSERT_EQ(1u, again.size());
    EXPECT_EQ(vertices, again[0].vertex_count);
    EXPECT_EQ(first[0].vertices, again[0].vertices);
    EXPECT_EQ(1, CornerColour(again[0], 1, 1));
    // A translation keeps the cells and only lists the triangles that meet the clip.
    const auto moved = Request(s, Matrix2D(1, 0, 0, 1, -45, 0), Rect(0, 0, 1000, 1000));
    ASSERT_EQ(1u, moved.size());
    EXPECT_EQ(vertices, moved[0].vertex_count);
    EXPECT_LT(moved[0].triangle_count, first[0].triangle_count);
}

TEST_F(PatchMeshTest, AFailedRequestDoesNotLeaveTheNextOneEmpty) {
    // The second record ends early: the parse fails, and so does every request.
    PatchShading& cut = Mesh(Record(SquareCoords(0, 0), {0, 0, 0, 0}) + std::string(5, '\1'));
    for (int i = 0; i < 2; ++i) {
        std::vector<GouraudMesh> out(3);
        EXPECT_RAISES_MSG(cut.GetGouraudMeshes(out, Matrix2D(), Rect(0, 0, 100, 100), 1, false),
                          "BitsPerSample per sample is not valid.");
        EXPECT_EQ(3u, out.size()); // left as it was
    }
    // A request that fails (here on the decoded-size limit) and is repeated once the cause
    // is gone tessellates in full, though its parameters were stored by the failure.
    std::string hex;
    for (unsigned char c : Record(SquareCoords(0, 0), {0, 0, 255, 0})) {
        static const char digits[] = "0123456789ABCDEF";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    m_shadings.push_back(std::make_unique<Shading>(
        m_fx.Get(m_fx.AddStream(kEntries + " /Filter /ASCIIHexDecode", hex))));
    PatchShading& s = static_cast<PatchShading&>(*m_shadings.back()->GetImpl());
    {
        plx::test::ScopedDecodeLimit limit(10);
        std::vector<GouraudMesh> out;
        EXPECT_RAISES_MSG(s.GetGouraudMeshes(out, Matrix2D(), Rect(0, 0, 100, 100), 1, false),
                          "Decoded data exceeds the limit of 10 bytes");
    }
    const auto meshes = Request(s, Matrix2D(), Rect(0, 0, 100, 100));
    ASSERT_EQ(1u, meshes.size());
    EXPECT_GT(meshes[0].triangle_count, 2u);
}

TEST_F(PatchMeshTest, HugeOrNonFiniteRequestsEndWithinTheCaps) {
    // A bent patch under a scale that makes its points infinite, and one under a tolerance
    // so fine that every curve wants more samples than the bound.
    std::vector<int> coords = SquareCoords(0, 0);
    coords[21] = 200; // p10 pulled up: the bottom curve bends
    PatchShading& s = Mesh(Record(coords, {0, 60, 255, 30}));
    const auto infinite = Request(s, Matrix2D(1e308, 0, 0, 1e308, 0, 0),
                                  Rect(-1e308, -1e308, 1e308, 1e308), 1, true);
    for (const auto& m : infinite) EXPECT_LE(m.vertex_count, 5 * plx::PDF::Shd::ShadingPatch::kMaxCells);
    const auto fine = Request(s, Matrix2D(), Rect(0, 0, 1000, 1000), 1e-9);
    ASSERT_EQ(1u, fine.size());
    EXPECT_LE(s.GetPatches()[0]->m_u_samples.size(), plx::PDF::Shd::ShadingPatch::kMaxSamples);
    EXPECT_LE(s.GetPatches()[0]->m_cells.size(), plx::PDF::Shd::ShadingPatch::kMaxCells);
}
