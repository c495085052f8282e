#pragma once

#include <cstdint>
#include <vector>

struct FT_FaceRec_;
struct FT_Outline_;
struct FT_Vector_;

namespace plx::PDF::Fnt {

// Path operator codes of the glyph outline form.
enum GlyphPathOp : uint8_t {
    e_moveto = 1,
    e_lineto = 2,
    e_cubicto = 3,
    e_conicto = 4,
    e_closepath = 6,
};

// The state of one outline decomposition: the lists being filled, whether quadratic
// segments become cubic ones, and the current point (on the negated y axis).
struct OutlineDecomposition {
    std::vector<uint8_t>* oprs;
    std::vector<double>* pts;
    bool conics2cubics;
    double cur_x = 0;
    double cur_y = 0;
};

// The callbacks handed to FT_Outline_Decompose (shift 0, delta 0), `user` being an
// OutlineDecomposition. Points arrive as integers of the outline and are stored as (x, -y);
// a moveto after the first is preceded by a closepath. Each answers 0 (go on).
int OutlineMoveTo(const FT_Vector_* to, void* user);
int OutlineLineTo(const FT_Vector_* to, void* user);
int OutlineConicTo(const FT_Vector_* control, const FT_Vector_* to, void* user);
int OutlineCubicTo(const FT_Vector_* control1, const FT_Vector_* control2, const FT_Vector_* to,
                   void* user);

// Appends the outline to the lists, followed by a closepath. False (lists as far as they
// were filled) when FreeType fails. The caller holds the FreeType mutex.
bool DecomposeOutline(FT_Outline_* outline, std::vector<uint8_t>& oprs, std::vector<double>& pts,
                      bool conics2cubics);

// The outline of a character (or, with `is_glyph_index`, of a glyph index) of a face,
// loaded unscaled, in its design units, its x coordinates narrowed so that the glyph fits
// `width` (1000-unit glyph space) when it is wider. A character the selected character map
// lacks is tried at 0xF000, 0xF100 and 0xF200 above it. False when there is no face, the
// glyph does not exist or does not load, or the face has 0 units per em. Raises
// FreeTypeException "Failed to load glyph" when FreeType cannot copy a loaded glyph. The
// caller holds the FreeType mutex.
bool LoadGlyphOutline(FT_FaceRec_* face, uint32_t code, bool is_glyph_index, double width,
                      std::vector<uint8_t>& oprs, std::vector<double>& pts, bool conics2cubics);

// The glyph index of a character through the selected character map, trying the
// character at 0xF000, 0xF100 and 0xF200 above it when it has none. The caller holds the
// FreeType mutex.
uint32_t GetSymbolAwareCharIndex(FT_FaceRec_* face, uint32_t code);

} // namespace plx::PDF::Fnt
