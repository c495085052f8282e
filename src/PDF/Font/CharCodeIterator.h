#pragma once

#include <cstdint>

struct FT_FaceRec_;

namespace plx::PDF {

// A walk over the char codes that a font program's selected character map gives glyphs,
// in increasing order. It borrows the font's FreeType face, so it is valid while the font
// lives. The end (and a font without a program) has no face and the code kNoCode.
// Iterators compare by their code.
class CharCodeIterator {
public:
    static constexpr uint32_t kNoCode = 0xFFFFFFFF;

    CharCodeIterator() = default;
    CharCodeIterator(FT_FaceRec_* face, uint32_t code) : mp_face(face), m_code(code) {}

    uint32_t operator*() const { return m_code; }
    FT_FaceRec_* GetFace() const { return mp_face; }

    // The next code with a glyph (under the FreeType mutex); kNoCode after the last.
    CharCodeIterator& operator++();

    friend bool operator==(const CharCodeIterator& a, const CharCodeIterator& b) {
        return a.m_code == b.m_code;
    }

private:
    FT_FaceRec_* mp_face = nullptr;
    uint32_t m_code = kNoCode;
};

} // namespace plx::PDF
