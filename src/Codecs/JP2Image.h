#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace plx::Platform {

class JP2Source;

// The JPEG 2000 kit: one image, a JP2 file or a bare code-stream, read whole from a
// JP2Source at construction. A file of the JP2 family that the JP2 reader rejects gives
// its first image instead: the first compositing layer of a JPX file, or the first frame of
// a Motion JPEG 2000 file (JP2Boxes.h). The header is read at once; Decode decodes every component,
// after which rows can be taken out as interleaved samples or as composed 0xAARRGGBB pixels.
// Errors of the codec raise "JPXDecode: An error occurred reading the image"; warnings are
// dropped. Sizes are checked against kMaxSamples before anything is decoded.
class JP2Image {
public:
    // Most samples (all components together) that one image may decode to.
    static constexpr uint64_t kMaxSamples = uint64_t(1) << 27;

    enum class Wrapper {
        e_any,     // a JP2 file when the data starts with the JP2 signature box, else a code-stream
        e_jp2_only // only a JP2 file is accepted
    };

    // With `codestream_components` the components are those of the code-stream as coded;
    // otherwise a JP2 file's palette and channel definitions are applied when decoding.
    JP2Image(JP2Source& source, Wrapper wrapper, bool codestream_components = false);
    ~JP2Image();
    JP2Image(const JP2Image&) = delete;
    JP2Image& operator=(const JP2Image&) = delete;

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    // Components of the decoded image (after any palette of a JP2 file has been applied once
    // decoded; before that, those of the code-stream).
    uint32_t GetComponentCount() const;
    // Bit depth of component i.
    uint32_t GetPrecision(uint32_t i) const;

    // Decodes the whole image; raises on a codec error or an image above kMaxSamples.
    void Decode();

    // Row y of every component interleaved, one byte per sample: component c is scaled to
    // precisions[c] bits (1 to 8). Components of a lower resolution are repeated.
    void ReadSamples(uint32_t y, const uint32_t* precisions, uint8_t* dst) const;
    // Row y composed to 0xFFRRGGBB pixels: gray, RGB, YCC or CMYK data are converted.
    void ReadPixels(uint32_t y, uint32_t* dst) const;

    // True when the data starts with the JP2 signature box.
    static bool HasJP2Signature(const uint8_t* data, uint64_t size);

private:
    struct Codec;
    bool OpenCodec(const uint8_t* data, uint64_t size, bool jp2, bool codestream_components);
    // Gives the image the colour of the file's colour specification, when it has one.
    void ApplyFileColour() const;
    uint32_t Sample8(uint32_t c, uint32_t x, uint32_t y) const;
    int32_t RawSample(uint32_t c, uint32_t x, uint32_t y) const;

    std::vector<uint8_t> m_data;
    std::unique_ptr<Codec> mp_codec;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    bool m_decoded = false;
    uint32_t m_file_colour = 0; // enumerated colour space of a JPX layer, 0 when none
};

} // namespace plx::Platform
