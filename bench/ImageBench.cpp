// Image conversion to RGB rows, in pixels converted per second for a 1000 x 1000 image of
// 8-bit RGB, 8-bit CMYK (photo-like: runs of equal pixels), 8-bit Indexed and 1-bit grey;
// and the tessellation of a Coons patch mesh into triangles, in triangles per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Common/UString.h"
#include "Filters/ExtBufInputFilter.h"
#include "Filters/Filter.h"
#include "PDF/ColorSpace.h"
#include "PDF/Image/Image2RGB.h"
#include "PDF/PDFDoc.h"
#include "PDF/Quillo.h"
#include "PDF/Rect.h"
#include "PDF/Shading.h"
#include "PDF/Shading/ShadingImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Obj.h"
#include "SDF/Read/Parser.h"
#include "SDF/SDFDoc.h"

namespace {

using plx::PDF::ColorSpace;

constexpr int32_t kSide = 1000;

// Fills n bytes from a generator with a fixed seed, so each run converts the same data. A new
// value is drawn every `run` bytes: 1 makes each byte independent, 32 repeats a byte 32 times.
// `run` must not be zero, as it is a divisor.
std::vector<uint8_t> Noise(size_t n, uint32_t run) {
    std::vector<uint8_t> v(n);
    uint32_t x = 12345;
    uint8_t b = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i % run == 0) {
            x = x * 1103515245u + 12345u;
            // The byte comes from bits 16 to 23, because the low bits of such a generator repeat
            // after short periods. The first step gives x = 3554416254, whose byte here is 220.
            b = static_cast<uint8_t>(x >> 16);
        }
        v[i] = b;
    }
    return v;
}

void Convert(benchmark::State& state, int32_t bits, int32_t comps, const ColorSpace& cs,
             const std::vector<uint8_t>& data) {
    for (auto _ : state) {
        // The converter is used up by one pass, so each iteration builds a new one over the same
        // bytes, and that construction is part of the time.
        plx::PDF::Image2RGB rgb(kSide, kSide, bits, comps, false, cs, nullptr,
                                std::make_unique<plx::Filters::ExtBufInputFilter>(data.data(),
                                                                                  data.size()));
        while (size_t n = rgb.Size()) rgb.Consume(n);
    }
    // Widened before multiplying: 3,000 iterations of 1,000,000 pixels already exceed 32 bits.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide);
    state.SetLabel("items = pixels");
}

void BM_Image2RGB_RGB8(benchmark::State& state) {
    Convert(state, 8, 3, ColorSpace::CreateDeviceRGB(), Noise(size_t(kSide) * kSide * 3, 1));
}

void BM_Image2RGB_CMYK8(benchmark::State& state) {
    // Runs of eight equal pixels, as flat areas of photographs and scans give.
    Convert(state, 8, 4, ColorSpace::CreateDeviceCMYK(), Noise(size_t(kSide) * kSide * 4, 32));
}

void BM_Image2RGB_Indexed8(benchmark::State& state) {
    std::string text = "[/Indexed /DeviceRGB 255 <";
    // 256 palette entries of three bytes each make 768, matching the highest index of 255 written
    // above.
    const std::vector<uint8_t> palette = Noise(768, 1);
    static const char digits[] = "0123456789ABCDEF";
    for (uint8_t b : palette) {
        // High half first, then low: 220 is 0xDC and becomes "DC".
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    text += ">]";
    plx::Filters::ExtBufInputFilter input(reinterpret_cast<const uint8_t*>(text.data()),
                                          text.size());
    plx::SDF::Parser parser(nullptr, &input);
    // The parsed array is left on the operand stack. The next two lines take it into a unique_ptr
    // and remove it from the stack, so that it has a single owner.
    parser.GetObj();
    std::unique_ptr<plx::SDF::Obj> obj(parser.GetOperandStack().back());
    parser.GetOperandStack().pop_back();
    const ColorSpace indexed(obj.get());
    Convert(state, 8, 1, indexed, Noise(size_t(kSide) * kSide, 1));
}

void BM_Image2RGB_Gray1(benchmark::State& state) {
    // A row of 1,000 one-bit pixels fills exactly 125 bytes, so the division loses nothing and the
    // image needs 125,000 bytes.
    Convert(state, 1, 1, ColorSpace::CreateDeviceGray(), Noise(size_t(kSide) / 8 * kSide, 1));
}

// A file of one Coons shading: an 8 x 8 sheet of patches with bent edges and four colours,
// read through repair (no cross-reference table is written).
std::string CoonsFile() {
    std::string data;
    for (int py = 0; py < 8; ++py) {
        for (int px = 0; px < 8; ++px) {
            const int x = px * 30, y = py * 30;
            // The twelve points walk round the patch from corner (x, y), with corners at positions
            // 0, 3, 6 and 9 and two control points between each pair.
            const int pts[12][2] = {{x, y},           {x - 4, y + 10}, {x + 4, y + 20},
                                    {x, y + 30},      {x + 10, y + 34}, {x + 20, y + 26},
                                    {x + 30, y + 30}, {x + 34, y + 20}, {x + 26, y + 10},
                                    {x + 30, y},      {x + 20, y + 4},  {x + 10, y - 4}};
            // Edge flag 0 starts a patch that shares nothing with the one before, so all twelve
            // points and four colours follow. That makes 1 + 48 + 12 = 61 bytes a patch.
            data += '\0';
            for (const auto& p : pts) {
                // Coordinates are stored as 16 bits, high byte first, and shifted by 8 to keep
                // them non-negative. The /Decode range starting at -8 undoes the shift: -4 is
                // stored as 4 and read back as -8 + 4.
                data += static_cast<char>((p[0] + 8) >> 8);
                data += static_cast<char>((p[0] + 8) & 255);
                data += static_cast<char>((p[1] + 8) >> 8);
                data += static_cast<char>((p[1] + 8) & 255);
            }
            const int colors[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
            // The shift by position wraps within a byte, so 255 in the patch after the first
            // becomes 292 & 255 = 36.
            for (const auto& c : colors)
                for (int k : c) data += static_cast<char>((k + 37 * (px + py)) & 255);
        }
    }
    return "%PDF-1.7\n1 0 obj\n<< /ShadingType 6 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 "
           "/BitsPerComponent 8 /BitsPerFlag 8 /Decode [-8 65527 -8 65527 0 1 0 1 0 1] /Length " +
           std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream\nendobj\n2 0 obj\n<< /Type /Catalog /Pages 3 0 R >>\nendobj\n3 0 obj\n"
           "<< /Type /Pages /Kids [] /Count 0 >>\nendobj\ntrailer\n<< /Root 2 0 R >>\n%%EOF\n";
}

void BM_CoonsMeshTessellation(benchmark::State& state) {
    plx::Quillo::Initialize();
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "plx-bench-coons.pdf";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the document opens it.
    std::ofstream(path, std::ios::binary) << CoonsFile();
    {
        plx::PDF::PDFDoc doc{plx::UString(path.string())};
        // Object 1 is the shading stream that CoonsFile writes.
        plx::PDF::Shading shading(doc.GetSDFDoc().GetObj(1));
        std::vector<plx::PDF::Shd::GouraudMesh> meshes;
        const plx::PDF::Rect clip(0, 0, 1000, 1000);
        // Adds up over all iterations, so it is passed to SetItemsProcessed without multiplying by
        // their number.
        int64_t triangles = 0;
        bool odd = false;
        for (auto _ : state) {
            // The scale changes every time, so that every patch is tessellated again.
            odd = !odd;
            const double scale = odd ? 4 : 4.0001;
            shading.GetImpl()->GetGouraudMeshes(meshes, {scale, 0, 0, scale, 0, 0}, clip, 0.5,
                                                false);
            for (const auto& mesh : meshes) triangles += mesh.triangle_count;
        }
        state.SetItemsProcessed(triangles);
        state.SetLabel("items = triangles");
    }
    // Comes after the inner block, whose end has already destroyed the shading and the document
    // that use the file.
    std::filesystem::remove(path);
}

} // namespace

BENCHMARK(BM_Image2RGB_RGB8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Image2RGB_CMYK8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Image2RGB_Indexed8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Image2RGB_Gray1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoonsMeshTessellation)->Unit(benchmark::kMillisecond);
