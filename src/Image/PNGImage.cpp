#include "Image/PNGImage.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <optional>
#include <utility>

#include "Common/Exception.h"
#include "Filters/FilterReader.h"
#include "Filters/MemoryFilter.h"

namespace plx::Img {

namespace {

// libpng's read structures over a filter, destroyed with this object. libpng reports
// errors by a long jump back into the function that armed it; each of the functions below
// arms it itself and keeps no object with a destructor alive across the calls into libpng.
struct PngReader {
    explicit PngReader(Filters::Filter* input) : reader(input) {}
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }

    png_structp png = nullptr;
    png_infop info = nullptr;
    Filters::FilterReader reader;
    // What the input filter raised; passed on once libpng has been left.
    std::optional<Common::Exception> input_error;
    int passes = 1;
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp /*message*/) {
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngRead(png_structp png, png_bytep data, size_t length) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    size_t got = 0;
    bool failed = false;
    try {
        got = r->reader.Read(data, length);
    } catch (const Common::Exception& e) {
        r->input_error.emplace(e);
        failed = true;
    }
    // Never let libpng decode what is left in its buffer from an earlier read.
    if (failed || got != length) png_error(png, "Read error");
}

bool CreateStructs(PngReader& r) {
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (!r.png) return false;
    r.info = png_create_info_struct(r.png);
    return r.info != nullptr;
}

bool ReadHeader(PngReader& r) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_read_fn(r.png, &r, OnPngRead);
    png_set_crc_action(r.png, PNG_CRC_QUIET_USE, PNG_CRC_DEFAULT);
    png_set_user_limits(r.png, PNGImage::kMaxDimension, PNGImage::kMaxDimension);
    png_set_chunk_cache_max(r.png, 128);
    png_set_chunk_malloc_max(r.png, size_t(8) << 20);
    png_read_info(r.png, r.info);
    if (png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE)
        r.passes = png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    return true;
}

bool ReadRows(PngReader& r, uint8_t* rows, size_t row_bytes, uint32_t height) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    for (int pass = 0; pass < r.passes; ++pass) {
        for (uint32_t y = 0; y < height; ++y) png_read_row(r.png, rows + y * row_bytes, nullptr);
    }
    return true;
}

bool ReadEnd(PngReader& r) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_read_end(r.png, nullptr);
    return true;
}

std::unique_ptr<Filters::Filter> MemoryInputOver(const std::vector<uint8_t>& bytes) {
    auto filter = std::make_unique<Filters::MemoryFilter>(bytes.size(), true);
    if (!bytes.empty()) std::memcpy(filter->Begin(), bytes.data(), bytes.size());
    return filter;
}

} // namespace

PNGImage::PNGImage(std::unique_ptr<Filters::Filter> input) {
    Decode(input.get());
}

PNGImage::~PNGImage() = default;

void PNGImage::Decode(Filters::Filter* input) {
    PngReader r(input);
    if (!CreateStructs(r)) return;
    bool ok = ReadHeader(r);
    if (ok) {
        const uint32_t width = png_get_image_width(r.png, r.info);
        const uint32_t height = png_get_image_height(r.png, r.info);
        const size_t row_bytes = png_get_rowbytes(r.png, r.info);
        // Width and height are bounded by the user limits, so the product cannot wrap.
        if (row_bytes == 0 || height == 0 || row_bytes > kMaxRowsBytes / height) return;
        m_rows.assign(row_bytes * height, 0);
        ok = ReadRows(r, m_rows.data(), row_bytes, height);
        if (ok) {
            const int color_type = png_get_color_type(r.png, r.info);
            m_bits_per_component = png_get_bit_depth(r.png, r.info);
            m_alpha = (color_type & PNG_COLOR_MASK_ALPHA) != 0 ||
                      png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
            m_color_model = color_type == PNG_COLOR_TYPE_PALETTE  ? e_palette
                            : (color_type & PNG_COLOR_MASK_COLOR) ? e_rgb
                                                                  : e_gray;
            m_components = png_get_channels(r.png, r.info);
            ok = ReadEnd(r);
            if (ok) {
                m_width = width;
                m_height = height;
            }
        }
    }
    if (r.input_error) throw *r.input_error;
}

std::unique_ptr<Filters::Filter> PNGImage::GetImageData() {
    return MemoryInputOver(m_rows);
}

std::unique_ptr<Filters::Filter> PNGImage::GetAlphaData() {
    return MemoryInputOver(m_alpha_data);
}

} // namespace plx::Img
