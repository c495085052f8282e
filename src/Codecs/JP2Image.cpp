/*
 * Decodes a JPEG 2000 image held in memory through OpenJPEG and hands out its rows as packed
 * samples or as 32-bit colour pixels. The constructor collects the source's bytes, opens the codec
 * and reads the header, retrying with a code-stream dug out of the boxes when the codec rejects a
 * wrapped file. Size, component count and precision are known from then on, but Decode must have
 * succeeded before a row is read. Both row readers go through RawSample, which maps image
 * positions onto subsampled components. Codec failures of every kind end in the same exception.
 */
#include "Codecs/JP2Image.h"

#include <algorithm>
#include <cstring>

#include <openjpeg.h>

#include "Common/Exception.h"
#include "Codecs/JP2Boxes.h"
#include "Codecs/JP2Source.h"

namespace plx::Platform {

namespace {

constexpr uint64_t kReadChunk = 65536;

// The compressed data as OpenJPEG reads it: a memory block with a position.
struct MemoryStream {
    // The block is borrowed, and `pos` stays within 0 to `size` in all three callbacks, so `size -
    // pos` cannot wrap.
    const uint8_t* data;
    uint64_t size;
    uint64_t pos;
};

// Gives what is left when less than `n` remains, and -1, OpenJPEG's end mark, once nothing does:
// at 90 of 100 bytes, a request for 64 returns 10 and the next one -1.
OPJ_SIZE_T StreamRead(void* buf, OPJ_SIZE_T n, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    if (s->pos >= s->size) return static_cast<OPJ_SIZE_T>(-1);
    const uint64_t k = std::min<uint64_t>(n, s->size - s->pos);
    std::memcpy(buf, s->data + s->pos, k);
    s->pos += k;
    return k;
}

OPJ_OFF_T StreamSkip(OPJ_OFF_T n, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    // Moves back at most to the start and reports the distance really moved: from position 10, a
    // skip of -20 returns -10.
    if (n < 0) {
        const uint64_t back = std::min<uint64_t>(uint64_t(-n), s->pos);
        s->pos -= back;
        return -OPJ_OFF_T(back);
    }
    const uint64_t k = std::min<uint64_t>(uint64_t(n), s->size - s->pos);
    s->pos += k;
    return OPJ_OFF_T(k);
}

OPJ_BOOL StreamSeek(OPJ_OFF_T pos, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    // A seek to exactly `size` is valid; the next read then reports the end.
    if (pos < 0 || uint64_t(pos) > s->size) return OPJ_FALSE;
    s->pos = uint64_t(pos);
    return OPJ_TRUE;
}

// Errors only set the flag: nothing may be thrown across the codec's frames, so the caller
// raises once the codec has returned.
void OnError(const char*, void* flag) {
    *static_cast<bool*>(flag) = true;
}
// Installed for both warnings and information, so data the codec merely complains about is still
// accepted.
void OnWarning(const char*, void*) {}

[[noreturn]] void RaiseCodecError() {
    PLX_RAISE("JPXDecode: An error occurred reading the image");
}

// Limits before converting, since a double outside the range of uint8_t has no defined conversion;
// values between are rounded, so 56.6 gives 57.
uint8_t Clamp8(double v) {
    return v <= 0 ? 0 : v >= 255 ? 255 : uint8_t(v + 0.5);
}

} // namespace

// Owns the OpenJPEG objects of one attempt at opening. It lives on the heap behind a pointer
// because OpenJPEG keeps the addresses of `stream` and `failed`, which therefore must not move.
struct JP2Image::Codec {
    MemoryStream stream{};
    opj_codec_t* codec = nullptr;
    opj_stream_t* opj_stream = nullptr;
    opj_image_t* image = nullptr;
    bool failed = false;

    // Opening may stop at any step, so each object is released only if it was made.
    ~Codec() {
        if (image) opj_image_destroy(image);
        if (opj_stream) opj_stream_destroy(opj_stream);
        if (codec) opj_destroy_codec(codec);
    }
};

bool JP2Image::HasJP2Signature(const uint8_t* data, uint64_t size) {
    // The type of the first box follows its four length bytes, hence the minimum of 8 bytes.
    return size >= 8 && std::memcmp(data + 4, "jP  ", 4) == 0;
}

// Sets the codec up over `data` and reads the header; false when the codec rejects it.
bool JP2Image::OpenCodec(const uint8_t* data, uint64_t size, bool jp2, bool codestream_components) {
    // Starting afresh also destroys the codec of an earlier attempt, along with its error flag.
    mp_codec = std::make_unique<Codec>();
    Codec& c = *mp_codec;
    // The stream points straight into `data`, so that buffer must stay unchanged until decoding is
    // over.
    c.stream = {data, size, 0};
    c.codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    if (!c.codec) return false;
    opj_set_error_handler(c.codec, OnError, &c.failed);
    opj_set_warning_handler(c.codec, OnWarning, nullptr);
    opj_set_info_handler(c.codec, OnWarning, nullptr);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    // Keeps OpenJPEG from applying the file's palette, component mapping and channel definitions,
    // so the components come out as the code-stream has them.
    if (codestream_components) params.flags |= OPJ_DPARAMETERS_IGNORE_PCLR_CMAP_CDEF_FLAG;
    if (!opj_setup_decoder(c.codec, &params)) return false;

    c.opj_stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    if (!c.opj_stream) return false;
    // No release function is given: the stream's memory belongs to Codec.
    opj_stream_set_user_data(c.opj_stream, &c.stream, nullptr);
    opj_stream_set_user_data_length(c.opj_stream, size);
    opj_stream_set_read_function(c.opj_stream, StreamRead);
    opj_stream_set_skip_function(c.opj_stream, StreamSkip);
    opj_stream_set_seek_function(c.opj_stream, StreamSeek);
    // An error reported through the handler counts even if the call succeeds. The extent checks
    // keep the unsigned width and height from wrapping or being zero.
    return opj_read_header(c.opj_stream, c.codec, &c.image) && !c.failed && c.image &&
           c.image->numcomps != 0 && c.image->x1 > c.image->x0 && c.image->y1 > c.image->y0;
}

// Overrides the image's colour space with the one found in the boxes; a value not listed leaves
// the codec's own choice standing.
void JP2Image::ApplyFileColour() const {
    switch (m_file_colour) {
    case 12:
        mp_codec->image->color_space = OPJ_CLRSPC_CMYK;
        break;
    case 16:
        mp_codec->image->color_space = OPJ_CLRSPC_SRGB;
        break;
    case 17:
        mp_codec->image->color_space = OPJ_CLRSPC_GRAY;
        break;
    case 18:
        mp_codec->image->color_space = OPJ_CLRSPC_SYCC;
        break;
    case 24:
        mp_codec->image->color_space = OPJ_CLRSPC_EYCC;
        break;
    default:
        break;
    }
}

JP2Image::JP2Image(JP2Source& source, Wrapper wrapper, bool codestream_components) {
    // OpenJPEG needs the length of the data and random access to it, so it is collected first.
    for (;;) {
        // A read shorter than the chunk is taken as the end, so the source may fall short only
        // there. 150000 bytes arrive as 65536, 65536 and 18928.
        const size_t have = m_data.size();
        m_data.resize(have + kReadChunk);
        const uint64_t got = source.Read(m_data.data() + have, kReadChunk);
        m_data.resize(have + got);
        if (got < kReadChunk) break;
    }
    const bool jp2 = HasJP2Signature(m_data.data(), m_data.size());
    if (!jp2 && wrapper == Wrapper::e_jp2_only) RaiseCodecError();
    if (!OpenCodec(m_data.data(), m_data.size(), jp2, codestream_components)) {
        // A JPX file whose first compositing layer the JP2 reader cannot reach, or a Motion
        // JPEG 2000 file: its first image's code-stream is found from the boxes and read
        // bare.
        JP2FamilyImage family;
        // Only wrapped files have boxes to search; a bare code-stream that fails to open is final.
        if (!jp2 || !(FindJPXCodeStream(m_data.data(), m_data.size(), family) ||
                      FindMJ2CodeStream(m_data.data(), m_data.size(), family)))
            RaiseCodecError();
        m_data = std::move(family.codestream);
        m_file_colour = family.enumerated_colour_space;
        // The extracted data has no boxes around it, so it is opened as a bare code-stream and its
        // colour has to be set from outside.
        if (!OpenCodec(m_data.data(), m_data.size(), false, codestream_components))
            RaiseCodecError();
        ApplyFileColour();
    }
    // The size is that of the image area on the reference grid; subsampled components hold fewer
    // samples than this.
    m_width = mp_codec->image->x1 - mp_codec->image->x0;
    m_height = mp_codec->image->y1 - mp_codec->image->y0;
}

JP2Image::~JP2Image() = default;

uint32_t JP2Image::GetComponentCount() const {
    return mp_codec->image->numcomps;
}

uint32_t JP2Image::GetPrecision(uint32_t i) const {
    return i < mp_codec->image->numcomps ? mp_codec->image->comps[i].prec : 0;
}

void JP2Image::Decode() {
    Codec& c = *mp_codec;
    if (m_decoded) return;
    // The codec allocates every component at full size from the header's dimensions.
    uint64_t samples = 0;
    // Counts the samples before anything is decoded, rounding up for subsampling: a width of 5
    // with dx 2 takes 3 samples a row.
    for (uint32_t i = 0; i < c.image->numcomps; ++i) {
        const opj_image_comp_t& comp = c.image->comps[i];
        if (comp.dx == 0 || comp.dy == 0) RaiseCodecError();
        samples += (uint64_t(m_width) + comp.dx - 1) / comp.dx *
                   ((uint64_t(m_height) + comp.dy - 1) / comp.dy);
    }
    if (samples > kMaxSamples) RaiseCodecError();
    if (!opj_decode(c.codec, c.opj_stream, c.image) || c.failed ||
        !opj_end_decompress(c.codec, c.opj_stream) || c.failed)
        RaiseCodecError();
    // Set again here so that the colour from the boxes holds whatever the decoding left in the
    // image.
    ApplyFileColour();
    // RawSample relies on these checks: it divides by dx and dy, clamps to w - 1 and h - 1, and
    // needs at most 31 bits for its result to fit int32_t.
    for (uint32_t i = 0; i < c.image->numcomps; ++i) {
        const opj_image_comp_t& comp = c.image->comps[i];
        if (!comp.data || comp.w == 0 || comp.h == 0 || comp.dx == 0 || comp.dy == 0 ||
            comp.prec == 0 || comp.prec > 31)
            RaiseCodecError();
    }
    m_decoded = true;
}

int32_t JP2Image::RawSample(uint32_t c, uint32_t x, uint32_t y) const {
    const opj_image_t& image = *mp_codec->image;
    const opj_image_comp_t& comp = image.comps[c];
    // Finds the sample covering the pixel by rounding down, so with dx 2 two neighbouring pixels
    // share one. The component's origin is rounded up instead: image x0 3 gives component x0 2,
    // and pixel 0 lands on 1 - 2 = -1, which the clamp turns into 0.
    int64_t cx = int64_t((image.x0 + x) / comp.dx) - comp.x0;
    int64_t cy = int64_t((image.y0 + y) / comp.dy) - comp.y0;
    cx = std::clamp<int64_t>(cx, 0, comp.w - 1);
    cy = std::clamp<int64_t>(cy, 0, comp.h - 1);
    int64_t v = comp.data[cy * comp.w + cx];
    // Signed samples are shifted to start at zero: at 8 bits, -128 becomes 0 and 127 becomes 255.
    if (comp.sgnd) v += int64_t(1) << (comp.prec - 1);
    return int32_t(std::clamp<int64_t>(v, 0, (int64_t(1) << comp.prec) - 1));
}

uint32_t JP2Image::Sample8(uint32_t c, uint32_t x, uint32_t y) const {
    const uint32_t prec = mp_codec->image->comps[c].prec;
    const uint32_t v = uint32_t(RawSample(c, x, y));
    // Deep samples lose their low bits, while shallow ones are stretched to the full range: at 4
    // bits, 5 gives 85 and 15 gives 255.
    return prec >= 8 ? v >> (prec - 8) : v * 255 / ((1u << prec) - 1);
}

// Writes one byte for each component of each pixel, interleaved, so `dst` needs width times
// component count bytes and `precisions` an entry per component.
void JP2Image::ReadSamples(uint32_t y, const uint32_t* precisions, uint8_t* dst) const {
    const opj_image_t& image = *mp_codec->image;
    for (uint32_t x = 0; x < m_width; ++x) {
        for (uint32_t c = 0; c < image.numcomps; ++c) {
            const uint32_t prec = image.comps[c].prec;
            // The value ends up in the low bits of its byte, moved by shifting alone: 4095 at 12
            // bits gives 255 at 8, and 1 at 1 bit gives 8 at 4.
            const uint32_t want = std::clamp<uint32_t>(precisions[c], 1, 8);
            const uint32_t v = uint32_t(RawSample(c, x, y));
            *dst++ = uint8_t(prec >= want ? v >> (prec - want) : v << (want - prec));
        }
    }
}

void JP2Image::ReadPixels(uint32_t y, uint32_t* dst) const {
    const opj_image_t& image = *mp_codec->image;
    const uint32_t n = image.numcomps;
    for (uint32_t x = 0; x < m_width; ++x) {
        uint32_t r, g, b;
        // One or two components are shown as grey from the first; the second is ignored.
        if (n < 3) {
            r = g = b = Sample8(0, x, y);
        } else if (image.color_space == OPJ_CLRSPC_CMYK && n >= 4) {
            // Ink values are inverted and dimmed by black: no cyan with K 51 gives k 204 and red
            // 204.
            const uint32_t k = 255 - Sample8(3, x, y);
            r = (255 - Sample8(0, x, y)) * k / 255;
            g = (255 - Sample8(1, x, y)) * k / 255;
            b = (255 - Sample8(2, x, y)) * k / 255;
        } else if (image.color_space == OPJ_CLRSPC_SYCC || image.color_space == OPJ_CLRSPC_EYCC) {
            // Chroma is centred on 128. Luma 128 with Cb 128 and Cr 228 gives red 268.2, limited
            // to 255, green 57 and blue 128.
            const double luma = Sample8(0, x, y);
            const double cb = double(Sample8(1, x, y)) - 128;
            const double cr = double(Sample8(2, x, y)) - 128;
            r = Clamp8(luma + 1.402 * cr);
            g = Clamp8(luma - 0.344136 * cb - 0.714136 * cr);
            b = Clamp8(luma + 1.772 * cb);
        } else {
            r = Sample8(0, x, y);
            g = Sample8(1, x, y);
            b = Sample8(2, x, y);
        }
        // Alpha is always opaque, above red, green and blue in descending bytes.
        dst[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

} // namespace plx::Platform
