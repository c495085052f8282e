#pragma once

#include <memory>
#include <string>

#include "PDF/Text/TRun.h"

namespace plx::test {

// A run of upright glyphs for assembly tests without a PDF: the text `letters` (one glyph per
// character; a blank splits fragments) set from (x, y) with glyphs `advance` wide and
// `height` high, baseline at y, in `font` (a dictionary, or any identity a test gives it).
inline std::unique_ptr<plx::PDF::TRun> MakeRun(const std::u16string& letters, double x, double y,
                                               double advance, double height, uint64_t element = 0,
                                               uint8_t red = 0, plx::SDF::Obj* font = nullptr) {
    using plx::PDF::GlyphRecord;
    using plx::PDF::WordFrag;
    // The glyphs of every run the tests make, kept for the whole test program.
    static plx::PDF::GlyphStore glyphs;
    auto run = std::make_unique<plx::PDF::TRun>(font, height, red, 0, 0, element, y,
                                                plx::Common::Matrix2D(), glyphs,
                                                glyphs.KeepGlyphBase(plx::Common::Matrix2D(), 1));
    run->upright = true;
    WordFrag frag(glyphs);
    bool blank_pending = false;
    for (char16_t c : letters) {
        if (c == u' ') {
            if (!frag.IsEmpty()) {
                frag.flags |= GlyphRecord::e_blank_after;
                run->AddFragment(frag);
                frag.Clear();
            }
            blank_pending = true;
            x += advance;
            continue;
        }
        if (blank_pending) frag.flags |= GlyphRecord::e_blank_before;
        blank_pending = false;
        plx::PDF::GlyphRecord g;
        g.text_box = {x, y, x + advance, y + height};
        g.unit = c;
        frag.AddGlyph(g, y, g.text_box, y);
        x += advance;
    }
    if (!frag.IsEmpty()) run->AddFragment(frag);
    return run;
}

} // namespace plx::test
