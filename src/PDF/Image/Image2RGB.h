#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Filters/StreamDecoder.h"
#include "PDF/ColorSpace.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

class ImageBase;

// The pixels of an image as 8-bit RGB triples, row after row with nothing between rows:
// the samples are unpacked (ImageByteNormalizer), the Decode array applied and each pixel
// converted through the image's colour space. Neither /Mask nor /SMask is applied; an image
// mask converts as a 1-bit DeviceGray image.
//
// Where one component decides the colour (grey, one-component ICCBased and DeviceN, and
// Separation up to 8 bits, and Indexed) every sample value is converted once, at set-up, into
// a table; other images are converted a chunk of pixels at a time through the space's row
// conversion. Owns its sample source.
//
// Delivers width x height x 3 bytes. Data that ends early ends the output in the table and
// Lab-with-Decode modes; the other modes convert zeros for the missing samples.
class Image2RGB : public Filters::StreamDecoder {
public:
    static constexpr size_t kBufferSize = 4096;
    // Pixels of one chunk for images of one or two components: 4095 bytes of RGB.
    static constexpr uint32_t kSmallChunkPixels = 1365;

    // Takes the image's decoded data. Raises what Init raises and what reading the image's
    // entries raises.
    explicit Image2RGB(const ImageBase& image);
    // Raises "Bad cs" without a usable colour space, "Invalid image bits per component"
    // for depths other than 1, 2, 4, 8 and 16, "Invalid image component count" for
    // component counts the space cannot have, "Image is too large" when the samples or the
    // RGB rows pass kMaxImageBytes, "Invalid image decode array" for an Indexed image whose
    // Decode leaves 0 to 255, and the colour space's errors.
    Image2RGB(int32_t width, int32_t height, int32_t bits, int32_t components, bool image_mask,
              const ColorSpace& cs, const SDF::Obj* decode, std::unique_ptr<Filters::Filter> data);

    const char* GetName() const override { return "Image2RGB"; }
    // Limits the bytes still to deliver.
    void SetStreamLength(uint64_t n) override { m_left_to_deliver = n; }

protected:
    size_t Process() override;

private:
    enum class Mode { e_table, e_byte_decode, e_double_decode, e_plain };

    void Init(int32_t width, int32_t height, int32_t bits, int32_t components, bool image_mask,
              const ColorSpace& cs, const SDF::Obj* decode, std::unique_ptr<Filters::Filter> data);
    void InitGrayTable(int32_t bits);
    void InitIndexedTable(int32_t bits, const SDF::Obj* decode);
    // One chunk of output into the buffer; 0 when the table modes meet the end of the data.
    size_t ConvertRow();
    size_t ConvertTable();
    size_t ConvertDoubleDecode();
    // Reads `n` bytes of samples into the input buffer; zeros stand for the bytes missing.
    // False when nothing could be read.
    bool ReadChunk(size_t n);

    ColorSpace m_cs;
    Mode m_mode = Mode::e_plain;
    uint32_t m_components = 1;
    std::vector<double> m_low;
    std::vector<double> m_range;
    uint8_t m_table[256][4] = {};         // table modes: RGB of each sample value
    std::vector<uint8_t> m_byte_table;    // byte decode: [value * components + k]
    std::vector<double> m_double_table;   // Lab with Decode: [value * components + k]
    uint32_t m_chunk_pixels = 0;
    std::vector<uint8_t> m_input;         // one chunk of samples
    uint64_t m_left_to_deliver = 0;
    bool m_source_ended = false;
};

} // namespace plx::PDF
