// The process-wide table of the 14 standard-font implementations, which serve as
// substitutes and metric sources.
#include "PDF/Font/FontImpl.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "PDF/Font/Base14Font.h"
#include "PDF/Font/StandardFontWidths.h"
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

} // namespace plx::PDF
