/*
 * Checks how type 6 (Coons) and type 7 (tensor) patch streams are read into patch objects, and how
 * those patches compute points, colours and bounds. Small helpers build the shading entries and
 * record bytes, the fixture turns them into a stream object, and Parsed runs the parse and returns
 * the implementation whose patch list is examined. The evaluation test bypasses streams and fills
 * the control points directly. The last test feeds bad flags, short data and bad entries, which
 * must raise, and an empty stream, which must not.
 */
#include "PDF/Shading/PatchShading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDF/ObjectFixture.h"
#include "PDF/Shading.h"
#include "PDF/Shading/CoonsPatch.h"
#include "PDF/Shading/TensorPatch.h"
#include "Support/Raises.h"

using plx::PDF::Shading;
using plx::PDF::Shd::CoonsPatch;
using plx::PDF::Shd::MeshVertex;
using plx::PDF::Shd::PatchPoint;
using plx::PDF::Shd::PatchShading;
using plx::PDF::Shd::ShadingImpl;
using plx::PDF::Shd::TensorPatch;
using plx::test::ObjectFixture;

namespace {

// Byte-wide flag, coordinates and grey values.
std::string Entries(int type, const std::string& extra = "") {
    // Decoding 8 bits onto 0 to 255 maps a byte to itself, so expectations can quote the bytes
    // written: 115 gives 0 + 115 * 255 / 255 = 115.
    return "/ShadingType " + std::to_string(type) +
           " /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
           "/Decode [0 255 0 255 0 255] " +
           extra;
}

// One record: the flag, the points as x y pairs, then the colours.
std::string Record(int flag, const std::vector<int>& coords, const std::vector<int>& colors) {
    std::string r(1, static_cast<char>(flag));
    // Each value becomes one byte, so it has to lie in 0 to 255 and the entries have to declare
    // 8-bit fields. A Coons record with flag 0 takes 1 + 24 + 4 = 29 bytes, one that shares an
    // edge 1 + 16 + 2 = 19.
    for (int c : coords) r += static_cast<char>(c);
    for (int c : colors) r += static_cast<char>(c);
    return r;
}

// Coordinates 1, 2, 3, ... for `n` points, offset by `base`.
std::vector<int> Points(int n, int base) {
    std::vector<int> v;
    // Point k, counted from 0, is (base + 2k, base + 2k + 1). The numbers do not repeat within a
    // record, so a shifted point or swapped axes changes the value compared.
    for (int i = 0; i < 2 * n; ++i) v.push_back(base + i);
    return v;
}

// The cast is unchecked, so s must hold a type 6 or 7 shading. Parse runs again on every call,
// which the truncation test relies on. Keep s alive while the reference is in use.
PatchShading& Parsed(Shading& s) {
    auto& patches = static_cast<PatchShading&>(*s.GetImpl());
    patches.Parse();
    return patches;
}

} // namespace

TEST(PatchShadingTest, CoonsRecordsShareAnEdgeWithThePatchBefore) {
    ObjectFixture fx;
    const std::string first = Record(0, Points(12, 0), {10, 20, 30, 40});
    for (int flag : {1, 2, 3}) {
        SCOPED_TRACE(flag);
        Shading s(fx.Get(fx.AddStream(Entries(6), first + Record(flag, Points(8, 100), {50, 60}))));
        EXPECT_EQ(ShadingImpl::e_coons_shading, s.GetType());
        const PatchShading& shading = Parsed(s);
        ASSERT_EQ(2u, shading.GetPatches().size());
        EXPECT_EQ(1, shading.GetComponentCount());
        const auto& a = static_cast<const CoonsPatch&>(*shading.GetPatches()[0]);
        const auto& b = static_cast<const CoonsPatch&>(*shading.GetPatches()[1]);
        // Points 1 to 4 of the new patch are points 4-7, 7-10 or 10, 11, 12, 1 of the old.
        const int shared[4][4] = {{}, {3, 4, 5, 6}, {6, 7, 8, 9}, {9, 10, 11, 0}};
        // Row 0 is a placeholder that lets the flag index the table directly. Flag 3 wraps round
        // the closed outline: k = 3 compares the new point 3 with the old point 0, which is (0,
        // 1).
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(a.m_points[shared[flag][k]].x, b.m_points[k].x) << k;
            EXPECT_EQ(a.m_points[shared[flag][k]].y, b.m_points[k].y) << k;
        }
        EXPECT_EQ(100, b.m_points[4].x); // the record's own points follow
        // The record's eight own points fill slots 4 to 11, so slot 11 holds own point 7, (114,
        // 115).
        EXPECT_EQ(115, b.m_points[11].y);
        // Colours c1, c2 are the old c2, c3 (flag 1), c3, c4 (flag 2) or c4, c1 (flag 3).
        const int colors[4][2] = {{}, {20, 30}, {30, 40}, {40, 10}};
        // Colours are indexed by corner, then component. Corners 0 and 1 are inherited; the
        // record's two colours fill corners 2 and 3.
        EXPECT_EQ(colors[flag][0], b.m_colors[0][0]);
        EXPECT_EQ(colors[flag][1], b.m_colors[1][0]);
        EXPECT_EQ(50, b.m_colors[2][0]);
        EXPECT_EQ(60, b.m_colors[3][0]);
    }
}

TEST(PatchShadingTest, RecordsArePaddedToBytesAndTensorRecordsCarrySixteenPoints) {
    ObjectFixture fx;
    // Flag 2 bits, coordinates 4 bits, one 4-bit colour: 2 + 96 + 16 = 114 bits, padded to
    // 15 bytes; then a second patch of flag 0 with every value 0xF.
    const std::string small = "/ShadingType 6 /ColorSpace /DeviceGray /BitsPerCoordinate 4 "
                              "/BitsPerComponent 4 /BitsPerFlag 2 /Decode [0 15 0 15 0 15]";
    std::string data(15, '\0');
    std::string ones(15, '\xFF');
    // 0x3F is 0011 1111: two flag bits, then six set bits that begin the first coordinates.
    ones[0] = '\x3F'; // flag 00
    // 114 bits are 14 bytes and 2 bits, so the last byte holds two data bits and six of padding.
    ones[14] = '\xC0';
    Shading s(fx.Get(fx.AddStream(small, data + ones)));
    const PatchShading& shading = Parsed(s);
    ASSERT_EQ(2u, shading.GetPatches().size());
    const auto& second = static_cast<const CoonsPatch&>(*shading.GetPatches()[1]);
    // Were the padding not skipped, the second record would start six bits early, reading flag 00
    // and then 0000 as its first x: 0 instead of 15.
    EXPECT_EQ(15, second.m_points[0].x);
    EXPECT_EQ(15, second.m_points[11].y);
    EXPECT_EQ(15, second.m_colors[3][0]);

    // Tensor: p00 p01 p02 p03 p13 p23 p33 p32 p31 p30 p20 p10 p11 p12 p22 p21.
    Shading t(fx.Get(fx.AddStream(Entries(7), Record(0, Points(16, 0), {1, 2, 3, 4}) +
                                                  Record(3, Points(12, 100), {5, 6}))));
    EXPECT_EQ(ShadingImpl::e_tensor_shading, t.GetType());
    const PatchShading& tensor = Parsed(t);
    ASSERT_EQ(2u, tensor.GetPatches().size());
    const auto& p = static_cast<const TensorPatch&>(*tensor.GetPatches()[0]);
    // The grid indices are the two digits of the point's name, while the stream runs round the
    // outline and then through the inner four. Stream point k, from 0, has x = 2k.
    EXPECT_EQ(0, p.m_grid[0][0].x);
    EXPECT_EQ(8, p.m_grid[1][3].x);  // fifth point
    EXPECT_EQ(22, p.m_grid[1][0].x); // twelfth
    EXPECT_EQ(24, p.m_grid[1][1].x); // thirteenth
    EXPECT_EQ(30, p.m_grid[2][1].x); // sixteenth
    // Flag 3 takes the previous p30, p20, p10, p00 as p00, p01, p02, p03.
    const auto& q = static_cast<const TensorPatch&>(*tensor.GetPatches()[1]);
    // In numbers, the inherited x values are 18, 20, 22 and 0.
    EXPECT_EQ(p.m_grid[3][0].x, q.m_grid[0][0].x);
    EXPECT_EQ(p.m_grid[2][0].x, q.m_grid[0][1].x);
    EXPECT_EQ(p.m_grid[1][0].x, q.m_grid[0][2].x);
    EXPECT_EQ(p.m_grid[0][0].x, q.m_grid[0][3].x);
    // p13 is the first point that a record sharing an edge supplies itself.
    EXPECT_EQ(100, q.m_grid[1][3].x);
}

TEST(PatchShadingTest, PatchesEvaluatePointsAndBilinearColours) {
    CoonsPatch square;
    // The unit square with straight edges, inner control points at the thirds.
    const double t3 = 1.0 / 3, t23 = 2.0 / 3;
    const PatchPoint points[12] = {{0, 0}, {0, t3},  {0, t23}, {0, 1}, {t3, 1},  {t23, 1},
                                   {1, 1}, {1, t23}, {1, t3},  {1, 0}, {t23, 0}, {t3, 0}};
    std::copy(points, points + 12, square.m_points);
    const double corners[4] = {0.0, 0.2, 0.6, 1.0};
    for (int c = 0; c < 4; ++c) square.m_colors[c][0] = corners[c];
    MeshVertex out;
    square.Eval(out, 0.5, 0.5, 1, true, true);
    EXPECT_NEAR(0.5, out.x, 1e-15);
    EXPECT_NEAR(0.5, out.y, 1e-15);
    // At the centre each corner weighs 1/4, so the colour is 1.8 / 4 = 0.45.
    EXPECT_NEAR((0.0 + 0.2 + 0.6 + 1.0) / 4, out.color[0], 1e-15);
    square.Eval(out, 1, 0, 1, true, true);
    EXPECT_EQ(1.0, out.color[0]); // p30's colour
    EXPECT_EQ(1, out.x);
    square.Eval(out, 0, 1, 1, false, true);
    EXPECT_EQ(0, out.x);
    EXPECT_EQ(1, out.y);
    // The bounds include the matrix: x becomes 2x + 10 and y becomes 3y + 20, taking the unit
    // square to 10..12 by 20..23.
    square.m_matrix = plx::Common::Matrix2D(2, 0, 0, 3, 10, 20);
    double xmin, ymin, xmax, ymax;
    square.GetBBox(xmin, ymin, xmax, ymax);
    EXPECT_EQ(10, xmin);
    EXPECT_EQ(20, ymin);
    EXPECT_EQ(12, xmax);
    EXPECT_EQ(23, ymax);

    TensorPatch grid;
    // Evenly spaced control points make the cubic reproduce its parameters: at u = 0.5, x = 3/8 *
    // 1/3 + 3/8 * 2/3 + 1/8 = 0.5.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) grid.m_grid[i][j] = {i / 3.0, j / 3.0};
    for (double u : {0.0, 0.1, 0.25, 0.5, 0.9, 1.0}) {
        for (double v : {0.0, 0.3, 0.75, 1.0}) {
            grid.Eval(out, u, v, 0, false, true);
            EXPECT_NEAR(u, out.x, 1e-15) << u << "," << v;
            EXPECT_NEAR(v, out.y, 1e-15) << u << "," << v;
        }
    }
}

TEST(PatchShadingTest, PaletteAndFunctionsGiveFinalCornerColours) {
    ObjectFixture fx;
    // The Decode array is left open so that each use can close it or first add another pair.
    const std::string indexed = "/ShadingType 7 /ColorSpace [/Indexed /DeviceRGB 1 <FF0000 "
                                "00FF00>] /BitsPerCoordinate 8 /BitsPerComponent 8 "
                                "/BitsPerFlag 8 /Decode [0 1 0 1 0 255";
    Shading palette(fx.Get(fx.AddStream(indexed + "]", Record(0, Points(16, 0), {0, 1, 1, 0}))));
    const PatchShading& p = Parsed(palette);
    // The index is looked up while parsing: the corners hold three RGB components, red for index 0
    // and green for index 1.
    EXPECT_EQ(3, p.GetComponentCount());
    EXPECT_EQ(1.0, p.GetPatches()[0]->m_colors[0][0]);
    EXPECT_EQ(1.0, p.GetPatches()[0]->m_colors[1][1]);

    // The extra pair declares two colour values per corner, but a palette takes a single index.
    // The record carries all eight bytes, so the raise is not due to short data.
    Shading two(fx.Get(
        fx.AddStream(indexed + " 0 1]", Record(0, Points(16, 0), {0, 0, 0, 0, 0, 0, 0, 0}))));
    EXPECT_RAISES(Parsed(two), "comps==1", "Invalid parameter in type 7 shading");

    Shading fn(fx.Get(fx.AddStream(
        "/ShadingType 6 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
        "/BitsPerFlag 8 /Decode [0 1 0 1 0 255] /Function << /FunctionType 2 /Domain [0 255] "
        "/C0 [0 0 0] /C1 [1 0 0] /N 1 >>",
        Record(0, Points(12, 0), {0, 51, 102, 255}))));
    const PatchShading& f = Parsed(fn);
    EXPECT_EQ(3, f.GetComponentCount());
    // The stream gives one parameter per corner and the function turns it into RGB. With N 1 red
    // equals the input, so 51 stays 51 and green stays 0.
    EXPECT_EQ(51, f.GetPatches()[0]->m_colors[1][0]);
    EXPECT_EQ(0, f.GetPatches()[0]->m_colors[1][1]);
}

TEST(PatchShadingTest, BadFlagsTruncationAndEntriesRaise) {
    ObjectFixture fx;
    // Were the flag masked to two bits, 4 would read as 0 and this complete record would parse.
    Shading flag4(fx.Get(fx.AddStream(Entries(6), Record(4, Points(12, 0), {1, 2, 3, 4}))));
    EXPECT_RAISES(Parsed(flag4), "false", "Invalid edge flag in type 6 shading");
    // Two of the four colours are absent: 35 bytes instead of 37.
    Shading cut(fx.Get(fx.AddStream(Entries(7), Record(0, Points(16, 0), {1, 2}))));
    EXPECT_RAISES(Parsed(cut), "false", "BitsPerSample per sample is not valid.");
    // The patch being read stays in the list; reading again starts afresh.
    EXPECT_EQ(1u, static_cast<PatchShading&>(*cut.GetImpl()).GetPatches().size());
    EXPECT_RAISES(Parsed(cut), "false", "BitsPerSample per sample is not valid.");
    EXPECT_EQ(1u, static_cast<PatchShading&>(*cut.GetImpl()).GetPatches().size());

    Shading decode6(fx.Get(fx.AddStream(
        "/ShadingType 6 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
        "/BitsPerFlag 8 /Decode [0 1 0 1]",
        "")));
    // Six numbers are the minimum: a pair each for x, y and one colour value. The data is empty,
    // so the raise comes from the entries alone.
    EXPECT_RAISES(Parsed(decode6), "dec->IsArray() && dec_sz>=6", "Bad Decode Array");
    Shading decode7(fx.Get(fx.AddStream(
        "/ShadingType 7 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
        "/BitsPerFlag 8 /Decode 5",
        "")));
    EXPECT_RAISES(Parsed(decode7), "dec->IsArray() && dec_sz>=6", "Bad Decode array");
    // This function takes two inputs, whereas a patch corner supplies one parameter.
    const int two_in = fx.AddStream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]", "{ add }");
    Shading bad_fn(fx.Get(
        fx.AddStream(Entries(7, "/Function " + std::to_string(two_in) + " 0 R"), "")));
    EXPECT_RAISES_MSG(Parsed(bad_fn), "Bad Function entry in Type 7 shading");

    std::vector<plx::PDF::Shd::GouraudMesh> meshes;
    Shading empty(fx.Get(fx.AddStream(Entries(6), "")));
    // No data is a valid mesh without patches, and asking it for meshes adds none.
    EXPECT_TRUE(Parsed(empty).GetPatches().empty());
    empty.GetImpl()->GetGouraudMeshes(meshes, plx::Common::Matrix2D(),
                                      plx::PDF::Rect(0, 0, 10, 10), 1, false);
    EXPECT_TRUE(meshes.empty());
}
