/*
 * Turns an image's samples into a stream of 8-bit RGB. Init checks the parameters, works the
 * Decode array into a lookup table where one is needed, picks a mode and attaches the sample
 * source; afterwards each Process call converts one chunk in that mode and trims it to the bytes
 * still owed. Chunks ignore row ends, which works because the samples arrive one byte each with no
 * fill between rows. The mode, the tables and the chunk size are set together in Init and must
 * agree, as the converters index by them without further checks.
 */
#include "PDF/Image/Image2RGB.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Common/Exception.h"
#include "PDF/Color/ColorByte.h"
#include "PDF/ColorValue.h"
#include "PDF/Image/ImageBase.h"
#include "PDF/Image/ImageByteNormalizer.h"
#include "PDF/Image/ImageSize.h"
#include "PDF/Image/IndexedPalette.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

namespace {

// Most components of one sample: DeviceN names at most this many colorants in practice,
// and a chunk must hold at least one pixel.
constexpr int32_t kMaxComponents = 256;

void ConvertOne(const ColorSpace& cs, ColorValue& color, uint8_t* rgb) {
    ColorValue out;
    cs.Convert2RGB(color, out);
    for (int i = 0; i < 3; ++i) rgb[i] = Color::ComponentToByte(out[i]);
}

} // namespace

// The base starts without a source, because the wrapping the data needs depends on the mode that
// Init chooses; AttachFilter supplies it at the end.
Image2RGB::Image2RGB(const ImageBase& image) : StreamDecoder(nullptr, kBufferSize) {
    std::unique_ptr<Filters::Filter> data = image.GetImageData();
    const ColorSpace cs = image.GetImageColorSpace();
    const SDF::Obj* decode = image.GetDecodeArray();
    const bool mask = image.IsImageMask();
    const int32_t components = image.GetComponentNum();
    const int32_t bits = image.GetBitsPerComponent();
    const int32_t height = image.GetImageHeight();
    const int32_t width = image.GetImageWidth();
    Init(width, height, bits, components, mask, cs, decode, std::move(data));
}

Image2RGB::Image2RGB(int32_t width, int32_t height, int32_t bits, int32_t components,
                     bool image_mask, const ColorSpace& cs, const SDF::Obj* decode,
                     std::unique_ptr<Filters::Filter> data)
    : StreamDecoder(nullptr, kBufferSize) {
    Init(width, height, bits, components, image_mask, cs, decode, std::move(data));
}

void Image2RGB::Init(int32_t width, int32_t height, int32_t bits, int32_t components,
                     bool image_mask, const ColorSpace& cs, const SDF::Obj* decode,
                     std::unique_ptr<Filters::Filter> data) {
    m_cs = image_mask ? ColorSpace::CreateDeviceGray() : cs;
    PLX_VERIFY_AS(static_cast<bool>(m_cs), "m_cs.IsNotNull()", "Bad cs");
    if (image_mask) {
        bits = 1;
        components = 1;
    }
    PLX_VERIFY(bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16,
               "Invalid image bits per component");
    // Buffers and tables are laid out by this count while the space converts by its own, so the
    // two must be equal.
    PLX_VERIFY(components >= 1 && components <= kMaxComponents &&
                   components == m_cs.GetComponentNum(),
               "Invalid image component count");
    // Both the samples and the rows made from them are sized in 64 bits and bounded.
    ImageByteCount(width, height, bits, components, kMaxImageBytes);
    m_left_to_deliver = ImageByteCount(width, height, 8, 3, kMaxImageBytes);
    m_components = static_cast<uint32_t>(components);

    // Decode ranges: the array's pairs, the space's own ranges for components it leaves out.
    m_cs.InitComponentRanges(m_low, m_range);
    m_low.resize(m_components, 0.0);
    m_range.resize(m_components, 1.0);
    const bool has_decode = decode && decode->IsArray();
    if (has_decode) {
        // A pair is kept as start and signed span, so [1 0] becomes low 1, range -1. A last number
        // without its partner is ignored.
        for (uint32_t k = 0; k < m_components && 2 * k + 1 < decode->Size(); ++k) {
            m_low[k] = decode->GetAt(2 * k)->GetNumber();
            m_range[k] = decode->GetAt(2 * k + 1)->GetNumber() - m_low[k];
        }
    }

    const ColorSpace::Type type = m_cs.GetType();
    const bool one_component_decides =
        type == ColorSpace::e_device_gray || type == ColorSpace::e_separation ||
        ((type == ColorSpace::e_icc || type == ColorSpace::e_device_n) && m_components == 1);
    // The table has 256 rows, so 16-bit grey samples go to the byte or plain modes below.
    if (one_component_decides && bits <= 8) {
        m_mode = Mode::e_table;
        InitGrayTable(bits);
    } else if (type == ColorSpace::e_indexed) {
        m_mode = Mode::e_table;
        InitIndexedTable(bits, has_decode ? decode : nullptr);
    } else if (has_decode && type == ColorSpace::e_lab) {
        // Lab ranges reach beyond 0 to 1 and may be negative, so the decoded values stay doubles:
        // for a pair [-100 100], byte 0 gives -100 and byte 255 gives 100.
        m_mode = Mode::e_double_decode;
        m_double_table.resize(256 * m_components);
        for (uint32_t v = 0; v < 256; ++v)
            for (uint32_t k = 0; k < m_components; ++k)
                m_double_table[v * m_components + k] = v * m_range[k] / 255 + m_low[k];
    } else if (has_decode) {
        // The pair is applied on the byte scale: with [1 0], byte 0 becomes 255 and byte 255
        // becomes 0. Clamping comes before the cast, since converting a double that uint8_t cannot
        // hold is undefined.
        m_mode = Mode::e_byte_decode;
        m_byte_table.resize(256 * m_components);
        for (uint32_t v = 0; v < 256; ++v)
            for (uint32_t k = 0; k < m_components; ++k)
                m_byte_table[v * m_components + k] = static_cast<uint8_t>(
                    std::clamp(255 * m_low[k] + v * m_range[k], 0.0, 255.0));
    }
    // Three components give 1365 pixels, four give 1024. With three or more the RGB output is
    // never longer than the input chunk, so both fit kBufferSize.
    m_chunk_pixels = m_components >= 3 ? static_cast<uint32_t>(kBufferSize / m_components)
                                       : kSmallChunkPixels;
    m_input.resize(size_t(m_chunk_pixels) * m_components);

    // Table modes read raw sample values (table indices); the others bytes 0 to 255.
    if (bits != 8)
        data = std::make_unique<ImageByteNormalizer>(std::move(data),
                                                     static_cast<uint32_t>(width), m_components,
                                                     bits, m_mode != Mode::e_table);
    AttachFilter(std::move(data));
}

void Image2RGB::InitGrayTable(int32_t bits) {
    // Samples arrive raw, so only rows 0 to max are filled and v is divided by max: with 2 bits
    // and a range of 0 to 1, sample 1 stands for 1/3.
    const uint32_t max = (1u << bits) - 1;
    ColorValue color;
    for (uint32_t v = 0; v <= max; ++v) {
        color[0] = std::clamp(v * m_range[0] / max + m_low[0], 0.0, 255.0);
        ConvertOne(m_cs, color, m_table[v]);
    }
}

void Image2RGB::InitIndexedTable(int32_t bits, const SDF::Obj* decode) {
    const std::vector<uint32_t> palette = IndexedImagePalette(
        m_cs, bits, decode,
        "m_decode_low[0]>=0 && m_decode_low[0]<256 && m_decode_low[0] + m_decode_range[0] >=0 && "
        "m_decode_low[0] + m_decode_range[0] < 256");
    // Entries pack red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; rows beyond the
    // palette stay black.
    for (size_t i = 0; i < palette.size(); ++i) {
        m_table[i][0] = static_cast<uint8_t>(palette[i] >> 16);
        m_table[i][1] = static_cast<uint8_t>(palette[i] >> 8);
        m_table[i][2] = static_cast<uint8_t>(palette[i]);
    }
}

size_t Image2RGB::Process() {
    if (m_left_to_deliver == 0) return 0;
    const size_t made = ConvertRow();
    // A 100 x 1 image owes 300 bytes: a first chunk of 4095 is cut to 300 and the next call
    // returns 0. In the byte and plain modes this count alone ends the stream, as they make a full
    // chunk even when the data has run out.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(made, m_left_to_deliver));
    m_left_to_deliver -= n;
    return n;
}

bool Image2RGB::ReadChunk(size_t n) {
    const size_t got = m_source_ended ? 0 : m_reader.Read(m_input.data(), n);
    if (got < n) {
        m_source_ended = true;
        std::memset(m_input.data() + got, 0, n - got);
    }
    return got > 0;
}

size_t Image2RGB::ConvertRow() {
    switch (m_mode) {
    case Mode::e_table:
        return ConvertTable();
    case Mode::e_double_decode:
        return ConvertDoubleDecode();
    case Mode::e_byte_decode:
    case Mode::e_plain:
        break;
    }
    const size_t in_bytes = size_t(m_chunk_pixels) * m_components;
    ReadChunk(in_bytes);
    // Runs in place, and over the zeros filled in for missing samples too; with [1 0] those turn
    // into 255.
    if (m_mode == Mode::e_byte_decode) {
        for (size_t i = 0; i < in_bytes; i += m_components)
            for (uint32_t k = 0; k < m_components; ++k)
                m_input[i + k] = m_byte_table[m_input[i + k] * m_components + k];
    }
    m_cs.Convert2RGB(m_input.data(), static_cast<uint32_t>(in_bytes), mp_buf_begin);
    return size_t(m_chunk_pixels) * 3;
}

size_t Image2RGB::ConvertTable() {
    const size_t want = std::min<size_t>(m_buf_size / 3, m_input.size());
    const size_t got = m_source_ended ? 0 : m_reader.Read(m_input.data(), want);
    if (got < want) m_source_ended = true;
    uint8_t* out = mp_buf_begin;
    for (size_t i = 0; i < got; ++i, out += 3) std::memcpy(out, m_table[m_input[i]], 3);
    return got * 3;
}

size_t Image2RGB::ConvertDoubleDecode() {
    const size_t want = size_t(m_chunk_pixels) * m_components;
    const size_t got = m_source_ended ? 0 : m_reader.Read(m_input.data(), want);
    if (got < want) m_source_ended = true;
    // A pixel cut off by the end of the data is dropped: 10 bytes of three components give 3
    // pixels.
    const size_t pixels = got / m_components;
    ColorValue color;
    color.Resize(m_components);
    uint8_t* out = mp_buf_begin;
    for (size_t p = 0; p < pixels; ++p, out += 3) {
        const uint8_t* in = &m_input[p * m_components];
        for (uint32_t k = 0; k < m_components; ++k)
            color[k] = m_double_table[in[k] * m_components + k];
        ConvertOne(m_cs, color, out);
    }
    return pixels * 3;
}

} // namespace plx::PDF
