// The process-wide table of the 14 standard-font implementations, which serve as
// substitutes and metric sources.
#include "PDF/Font/FontImpl.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

#include "PDF/Font/Base14Font.h"
#include "PDF/Font/StandardFontWidths.h"
#include "PDF/Font/StandardGlyphs.h"
#include "PDF/Font/Type1Font.h"
#include "PDF/Quillo.h"
#include "PDF/Resource.h"
#include "SDF/Objects/Name.h"

namespace plx::PDF {

namespace {

// Each font is built on its first use, under the resources lock, and read without a lock
// once built. Building one decodes its whole font program, so a document that needs one
// standard font must not pay for all fourteen.
struct StandardFonts {
    std::atomic<FontImpl*> ready[Fnt::kStandardFontCount] = {};
    std::unique_ptr<FontImpl> fonts[Fnt::kStandardFontCount];
};

StandardFonts& Table() {
    static StandardFonts table;
    return table;
}

} // namespace

FontImpl* FontImpl::GetStandardFontImpl(Font::Base14Type code) {
    if (code < 0 || code >= Font::e_null) return nullptr;
    StandardFonts& table = Table();
    if (FontImpl* font = table.ready[code].load(std::memory_order_acquire)) return font;
    if (!Quillo::IsInitialized()) return nullptr;
    Resource::LockGuard guard = Resource::Lock();
    FontImpl* font = table.ready[code].load(std::memory_order_relaxed);
    if (!font) {
        const SDF::Name name(Fnt::GetBase14Font(static_cast<int>(code)).name);
        table.fonts[code] = Resource::GetBase14Font(name);
        font = table.fonts[code].get();
        table.ready[code].store(font, std::memory_order_release);
    }
    return font;
}

void FontImpl::ReleaseStandardFontImpls() {
    Resource::LockGuard guard = Resource::Lock();
    StandardFonts& table = Table();
    for (size_t i = 0; i < Fnt::kStandardFontCount; ++i) {
        table.ready[i].store(nullptr, std::memory_order_release);
        table.fonts[i].reset();
    }
}

bool FontImpl::GetStandardGlyphPath(Font::Base14Type code, const char* glyph_name, double width,
                                    std::vector<uint8_t>& oprs, std::vector<double>& pts,
                                    bool conics2cubics, const Common::Matrix2D* transform) {
    FontImpl* standard = GetStandardFontImpl(code);
    if (!standard) return false;
    if (!glyph_name || std::strcmp(glyph_name, "space") == 0) return true;
    if (!standard->GetGlyphPath(glyph_name, oprs, pts, conics2cubics, transform)) return false;
    const double own_width = standard->GetGlyphNameWidth(glyph_name) * 1000.0 /
                             EffectiveUnitsPerEm(standard->GetUnitsPerEm());
    const double factor = width / own_width;
    if (factor < 1.0) {
        for (size_t i = 0; i < pts.size(); i += 2) pts[i] *= factor;
    }
    return true;
}

FontImpl::TableBox FontImpl::GetStandardGlyphBox(Font::Base14Type code, const char* glyph_name,
                                                 double width, double box[4]) {
    // As GetStandardGlyphPath draws, with the outline's box from the table.
    if (code < 0 || code >= Font::e_null || !Quillo::IsInitialized()) return TableBox::e_blank;
    if (!glyph_name || std::strcmp(glyph_name, "space") == 0) return TableBox::e_blank;
    bool named = false;
    const Fnt::StandardGlyph& glyph =
        Fnt::FindStandardGlyph(static_cast<size_t>(code), glyph_name, named);
    if (!glyph.drawn) return TableBox::e_blank;
    double x1 = glyph.x1;
    double x2 = glyph.x2;
    // Glyph 0, drawn for a name the program lacks, is never narrowed.
    if (named) {
        const double own_width =
            glyph.advance * 1000.0 / EffectiveUnitsPerEm(Fnt::kStandardUnitsPerEm);
        const double factor = width / own_width;
        if (factor < 1.0) {
            // Multiplying by a finite factor keeps the order of the coordinates, so the
            // narrowed extremes are the extremes narrowed.
            if (!std::isfinite(factor)) return TableBox::e_measure;
            const double a = x1 * factor;
            const double b = x2 * factor;
            x1 = std::min(a, b);
            x2 = std::max(a, b);
        }
    }
    box[0] = x1;
    box[1] = glyph.y1;
    box[2] = x2;
    box[3] = glyph.y2;
    return TableBox::e_drawn;
}

FontImpl::TableBox FontImpl::GetGlyphBoxFromTable(uint32_t char_code, double box[4]) {
    // The kinds that draw otherwise than the base GetGlyphPath.
    const Font::Type type = GetType();
    if (type == Font::e_Type0 || type == Font::e_Type3) return TableBox::e_measure;
    std::lock_guard<std::recursive_mutex> lock(m_font_mutex);
    if (LoadFontProgram()) return TableBox::e_measure;
    LoadSubstituteFont();
    if (m_subst_state != e_subst_standard) return TableBox::e_measure;
    if (char_code >= 256) return TableBox::e_blank;
    const char* const* encoding = GetEncoding();
    return GetStandardGlyphBox(GetBase14Type(), encoding ? encoding[char_code] : nullptr,
                               GetWidth(char_code), box);
}

} // namespace plx::PDF
