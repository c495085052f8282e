#include "PDF/Shading/PatchShading.h"

#include <algorithm>

#include "Common/Exception.h"
#include "Filters/BitStreamReader.h"
#include "Filters/Filter.h"
#include "PDF/Shading/CoonsPatch.h"
#include "PDF/Shading/MeshDecoder.h"
#include "PDF/Shading/TensorPatch.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Shd {

namespace {

// A record's control points in stream order; Coons records carry the first twelve.
// Tensor grid positions (i, j) of those points.
constexpr int kTensorOrder[16][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3},
                                     {3, 3}, {3, 2}, {3, 1}, {3, 0}, {2, 0}, {1, 0},
                                     {1, 1}, {1, 2}, {2, 2}, {2, 1}};
// Stream positions of the previous patch's points that become p00, p01, p02, p03 of a
// patch with edge flag 1, 2 or 3.
constexpr int kSharedPoints[4][4] = {{0, 0, 0, 0}, {3, 4, 5, 6}, {6, 7, 8, 9}, {9, 10, 11, 0}};
// Corners (c1 to c4 as 0 to 3) of the previous patch whose colours become c1 and c2.
constexpr int kSharedColors[4][2] = {{0, 0}, {1, 2}, {2, 3}, {3, 0}};

struct RawPatch {
    uint32_t points[16][2] = {};
    uint32_t colors[4][MeshDecoder::kMaxRanges] = {};
};

} // namespace

PatchShading::~PatchShading() {
    std::lock_guard guard(m_lock);
    m_patches.clear();
}

void PatchShading::ReadPatches(bool tensor) {
    std::lock_guard guard(m_lock);
    const int type = tensor ? 7 : 6;
    const MeshDecoder decoder(*GetSDFObj(), type, m_base_cs);
    std::unique_ptr<Filters::Filter> data = GetSDFObj()->GetDecodedStream();
    Filters::BitStreamReader reader(data.get(), 8);
    m_patches.clear();
    m_patches.reserve(100);
    m_component_count = static_cast<int32_t>(decoder.ComponentCount());

    const int point_count = tensor ? 16 : 12;
    const uint32_t bits = decoder.BitsPerCoordinate();
    // A first patch that shares an edge shares it with a patch of zeros.
    RawPatch previous, current;
    while (reader.HasMoreData()) {
        PLX_VERIFY_AS(m_patches.size() < kMaxPatches, "patches<kMaxPatches",
                      "Too many patches in mesh shading");
        const uint32_t flag = reader.GetSample(decoder.BitsPerFlag());
        PLX_VERIFY_AS(flag <= 3, "false", "Invalid edge flag in type %d shading", type);
        std::unique_ptr<ShadingPatch> made;
        if (tensor)
            made = std::make_unique<TensorPatch>();
        else
            made = std::make_unique<CoonsPatch>();
        ShadingPatch& patch = *made;
        m_patches.push_back(std::move(made));

        int first_point = 0;
        int first_color = 0;
        if (flag != 0) {
            for (int k = 0; k < 4; ++k) {
                current.points[k][0] = previous.points[kSharedPoints[flag][k]][0];
                current.points[k][1] = previous.points[kSharedPoints[flag][k]][1];
            }
            std::copy_n(previous.colors[kSharedColors[flag][0]], MeshDecoder::kMaxRanges,
                        current.colors[0]);
            std::copy_n(previous.colors[kSharedColors[flag][1]], MeshDecoder::kMaxRanges,
                        current.colors[1]);
            first_point = 4;
            first_color = 2;
        }
        for (int k = first_point; k < point_count; ++k) {
            current.points[k][0] = reader.GetSample(bits);
            current.points[k][1] = reader.GetSample(bits);
        }
        for (int c = first_color; c < 4; ++c) decoder.ReadColor(reader, current.colors[c]);
        reader.SkipToByte();

        for (int k = 0; k < point_count; ++k) {
            const PatchPoint p{decoder.DecodeX(current.points[k][0]),
                               decoder.DecodeY(current.points[k][1])};
            if (tensor)
                static_cast<TensorPatch&>(patch).m_grid[kTensorOrder[k][0]][kTensorOrder[k][1]] = p;
            else
                static_cast<CoonsPatch&>(patch).m_points[k] = p;
        }
        for (int c = 0; c < 4; ++c) {
            // Corner colours start at 0: an index above the palette leaves them so.
            patch.m_colors[c].Resize(decoder.ComponentCount());
            std::fill_n(patch.m_colors[c].Data(), patch.m_colors[c].Size(), 0.0);
            decoder.DecodeColor(current.colors[c], patch.m_colors[c]);
        }
        patch.m_component_count = m_component_count;
        previous = current;
    }
}

} // namespace plx::PDF::Shd
