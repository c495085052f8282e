/*
 * Compresses samples with libjpeg, one scanline at a time, into a buffer in memory that is then
 * copied to the result.
 */
#include "Support/JpegEncoder.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace plx::test {

std::vector<uint8_t> EncodeJpeg(uint32_t width, uint32_t height,
                                const std::vector<uint8_t>& samples, JpegOptions options) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long out_size = 0;
    // With a null buffer and size 0, libjpeg allocates the output itself and grows it as needed;
    // the caller must free it.
    jpeg_mem_dest(&cinfo, &out, &out_size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = options.components;
    cinfo.in_color_space = options.components == 1   ? JCS_GRAYSCALE
                           : options.components == 4 ? JCS_CMYK
                                                     : JCS_RGB;
    // Derives the stored colour space from in_color_space, so it comes after that is set, and
    // before the calls below, whose settings it would overwrite.
    jpeg_set_defaults(&cinfo);
    if (options.components == 3 && !options.ycbcr) jpeg_set_colorspace(&cinfo, JCS_RGB);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = size_t(width) * options.components;
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (cinfo.next_scanline < height) {
        JSAMPROW row = const_cast<JSAMPLE*>(samples.data() + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // out and out_size are final only after jpeg_finish_compress.
    std::vector<uint8_t> result(out, out + out_size);
    std::free(out);
    return result;
}

} // namespace plx::test
