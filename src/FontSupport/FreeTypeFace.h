#pragma once

#include <cstdint>
#include <memory>

#include "FontSupport/FontData.h"

struct FT_FaceRec_;

namespace plx::FT {

class FreeTypeInstance;
class FreeTypeLibrary;

// One FreeType face opened from font data in memory, shared through shared pointers. It
// keeps its font data and its FreeType library instance alive. At opening it selects a
// Unicode character map, else a symbol one, and applies the character size.
class FreeTypeFace {
public:
    // Opens face 0 of the data. The caller holds the process-wide FreeType mutex. Raises
    // FreeTypeException: "Error loading font file " when FreeType cannot open the data,
    // "Unable to select UC2 or symbol Charmap" when the face has no usable character map.
    // A character size of 0 leaves the face unsized.
    FreeTypeFace(FreeTypeLibrary& library, std::shared_ptr<FontData> data, uint32_t char_size,
                 uint32_t resolution);
    // Closes the face under the process-wide FreeType mutex (once start-up has handed it to
    // the library), so the caller must not hold that mutex.
    ~FreeTypeFace();
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    // The FreeType face; FreeType calls on it run under the FreeType mutex.
    FT_FaceRec_* GetFace() const { return mp_face; }
    const std::shared_ptr<FontData>& GetFontData() const { return mp_data; }
    const uint8_t* GetMemoryBase() const { return mp_base; }
    uint32_t GetMemorySize() const { return m_size; }
    // Character size in 1/64 point (0: unsized) and resolution in dots per inch.
    uint32_t GetCharSizeX() const { return m_char_size_x; }
    uint32_t GetCharSizeY() const { return m_char_size_y; }
    uint32_t GetResolution() const { return m_resolution; }
    // Whether the face describes itself as the box font (SFNT description record).
    bool GetBoxFontFlag() const { return m_box_font; }

private:
    // Steps of the opening; each runs under the caller's FreeType mutex.
    bool IsBoxFont();
    bool SelectUnicodeCharmap();
    bool SelectSymbolCharmap();
    void SetCharSize(uint32_t char_size, uint32_t resolution);

    FT_FaceRec_* mp_face = nullptr;
    std::shared_ptr<FreeTypeInstance> mp_instance;
    std::shared_ptr<FontData> mp_data;
    const uint8_t* mp_base = nullptr;
    uint32_t m_size = 0;
    uint32_t m_char_size_x = 0;
    uint32_t m_char_size_y = 0;
    uint32_t m_resolution = 0;
    bool m_box_font = false;
};

} // namespace plx::FT
