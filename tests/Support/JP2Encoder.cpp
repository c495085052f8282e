/*
 * Encodes interleaved samples into memory with OpenJPEG. The samples are split into one plane per
 * component, and the encoder writes through a stream whose callbacks work on a Sink, whose bytes
 * become the result. The callbacks share one write position, so the encoder can go back and fill
 * in fields it wrote earlier.
 */
#include "Support/JP2Encoder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <openjpeg.h>

namespace plx::test {

namespace {

struct Sink {
    std::vector<uint8_t> data;
    size_t pos = 0;
};

OPJ_SIZE_T SinkWrite(void* buf, OPJ_SIZE_T n, void* user) {
    auto* s = static_cast<Sink*>(user);
    // Grows only by what runs past the end: with 10 bytes held and pos 8, writing 4 overwrites two
    // and makes the size 12.
    if (s->pos + n > s->data.size()) s->data.resize(s->pos + n);
    std::memcpy(s->data.data() + s->pos, buf, n);
    s->pos += n;
    return n;
}

OPJ_OFF_T SinkSkip(OPJ_OFF_T n, void* user) {
    auto* s = static_cast<Sink*>(user);
    s->pos += n;
    // Moving past the end fills the gap with zeros, so `data` always reaches at least to pos.
    if (s->pos > s->data.size()) s->data.resize(s->pos);
    return n;
}

OPJ_BOOL SinkSeek(OPJ_OFF_T pos, void* user) {
    auto* s = static_cast<Sink*>(user);
    s->pos = size_t(pos);
    if (s->pos > s->data.size()) s->data.resize(s->pos);
    return OPJ_TRUE;
}

} // namespace

std::vector<uint8_t> EncodeJPEG2000(uint32_t width, uint32_t height, uint32_t comps,
                                    const std::vector<uint8_t>& samples, bool jp2) {
    std::vector<opj_image_cmptparm_t> parms(comps);
    for (auto& p : parms) {
        std::memset(&p, 0, sizeof p);
        p.dx = p.dy = 1;
        p.w = width;
        p.h = height;
        p.prec = 8;
        p.sgnd = 0;
    }
    opj_image_t* image =
        opj_image_create(comps, parms.data(), comps == 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    if (!image) throw std::runtime_error("opj_image_create");
    image->x0 = image->y0 = 0;
    image->x1 = width;
    image->y1 = height;
    // `samples` must hold width * height * comps bytes. With three components, component 1 of
    // pixel 2 comes from samples[7].
    for (uint32_t i = 0; i < width * height; ++i)
        for (uint32_t c = 0; c < comps; ++c) image->comps[c].data[i] = samples[i * comps + c];

    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    // Rate 0 sets no size target for the single layer; with the reversible transform, the
    // library's default, the result is lossless.
    params.tcp_rates[0] = 0;
    params.cp_disto_alloc = 1;
    params.numresolution = 1;
    // Adds a resolution for each halving the shorter side allows, up to 4: a side of 1 keeps 1, 5
    // gives 3, and 8 or more gives 4.
    while (params.numresolution < 4 && (1u << params.numresolution) <= std::min(width, height))
        ++params.numresolution;
    params.tcp_mct = comps == 3 ? 1 : 0;

    opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    Sink sink;
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    // No free function is passed, because the sink is a local variable.
    opj_stream_set_user_data(stream, &sink, nullptr);
    opj_stream_set_write_function(stream, SinkWrite);
    opj_stream_set_skip_function(stream, SinkSkip);
    opj_stream_set_seek_function(stream, SinkSeek);
    // The steps must run in this order, and the first failure skips the rest. The result is kept
    // so that the handles are released before the throw.
    const bool ok = opj_setup_encoder(codec, &params, image) &&
                    opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                    opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok) throw std::runtime_error("OpenJPEG could not encode the test image");
    return sink.data;
}

} // namespace plx::test
