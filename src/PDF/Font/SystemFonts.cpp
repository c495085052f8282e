/*
 * Finds a system font to match a PDF font and reads metrics, advances and outlines from it.
 * FindSystemFont gathers family, weight, style and character set from the descriptor, the font's
 * flags and its name, and CreateSystemFont hands that request to the locator and opens the file
 * found. The remaining functions work on an opened face: one fills a descriptor from its metrics,
 * the others give a glyph's advance and its outline fitted to a given width.
 */
#include "PDF/Font/SystemFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Common/Exception.h"
#include "FontSupport/FreeTypeMutex.h"
#include "FontSupport/SystemFontFace.h"
#include "FontSupport/SystemFontNames.h"
#include "PDF/Font/FontImpl.h"
#include "PDF/Font/Program/GlyphOutline.h"
#include "PDF/Resource.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Fnt {

namespace {

using FontSupport::CJKCase;

// Windows character-set codes.
constexpr uint8_t kAnsiCharset = 0;
constexpr uint8_t kDefaultCharset = 1;
constexpr uint8_t kSymbolCharset = 2;

// Null and values of other kinds give empty text, so one emptiness test covers an absent and an
// unusable entry.
UString TextOf(const SDF::Obj* value) {
    if (!value) return UString();
    if (value->IsString()) return value->GetAsPDFText();
    if (value->IsName()) return UString(value->GetName(), -1, UString::e_ascii);
    return UString();
}

// The character set of a composite font and its CJK case, from its /Encoding and the
// /CIDSystemInfo /Ordering of its CID font dictionary.
void CompositeCharset(FontImpl& font, FontSupport::SystemFontRequest& request) {
    SDF::Obj* dict = font.GetSDFObj();
    const SDF::Obj* encoding = dict->FindObj(SDF::Name(SDF::e_Encoding));
    bool predefined = encoding && encoding->IsName();
    // Only the two identity names and recognized CMap names count. With a CMap stream or another
    // name, a symbolic font gets kSymbolCharset unless the ordering below replaces it.
    if (predefined) {
        const char* name = encoding->GetName();
        predefined = std::strcmp(name, "Identity-H") == 0 || std::strcmp(name, "Identity-V") == 0 ||
                     Resource::IsRecognizedCMap(name);
    }
    request.charset = !predefined && font.IsSymbolic() ? kSymbolCharset : kAnsiCharset;

    SDF::Obj* cid_dict = dict;
    // In a Type 0 font the /CIDSystemInfo belongs to the descendant's dictionary.
    if (font.GetType() == Font::e_Type0) cid_dict = font.GetDescendant().GetImpl()->GetSDFObj();
    const SDF::Obj* ordering = cid_dict->Get(SDF::Name(SDF::e_CIDSystemInfo))
                                   .Value()
                                   ->Get(SDF::Name(SDF::e_Ordering))
                                   .Value();
    const uint8_t* bytes = ordering->GetBuffer();
    const std::string text(reinterpret_cast<const char*>(bytes), ordering->Size());
    static constexpr struct {
        const char* prefix;
        uint8_t charset;
        CJKCase cjk;
    } kOrderings[] = {{"Japan", 128, CJKCase::e_japan},
                      {"Korea", 129, CJKCase::e_korea},
                      {"CNS1", 136, CJKCase::e_cns1},
                      {"GB1", 134, CJKCase::e_gb1}};
    for (const auto& o : kOrderings) {
        // Only the start is compared, so "Japan1" matches "Japan". An ordering outside the table,
        // such as "Identity", keeps the character set chosen above.
        if (text.compare(0, std::strlen(o.prefix), o.prefix) == 0) {
            request.charset = o.charset;
            request.cjk = o.cjk;
            break;
        }
    }
}

} // namespace

FontSupport::SystemFontRequest FindSystemFont(FontImpl& font) {
    FontSupport::SystemFontRequest request;
    const UString base_name(font.GetName().c_str(), -1, UString::e_ascii);
    UString family;
    int weight = 0;
    if (const SDF::Obj* descriptor = font.GetDescriptor()) {
        family = TextOf(descriptor->FindObj(SDF::Name(SDF::e_FontFamily)));
        // A weight that is no number says nothing: raising here would cost the text drawn
        // in the font, for a hint the style words and the flags give as well.
        const SDF::Obj* w = descriptor->FindObj(SDF::Name(SDF::e_FontWeight));
        // The lower bound of 100 keeps 0 free to mean that no weight was given.
        if (w && w->IsNumber()) weight = std::clamp(SDF::ToInt32(w->GetNumber()), 100, 900);
    } else {
        family = base_name;
    }
    if (family.IsEmpty()) family = base_name;
    if (family.IsEmpty()) family = UString(u"Arial");

    bool bold = font.IsForceBold();
    // Done before the style words are read, so 900 comes from the force-bold flag alone; a font
    // found bold only by its name gets 700 below.
    if (bold && weight == 0) weight = 900;
    bool italic = font.IsItalic();
    UString style;
    FontSupport::NormalizeFontName(family, style, bold, italic);
    if (family.GetBody().compare(0, 5, u"Times") == 0) family = UString(u"TimesNewRoman");
    if (weight == 0) weight = bold ? 700 : 400;

    request.family = family;
    request.style = style;
    request.pdf_name = base_name;
    request.weight = weight;
    request.italic = italic;
    request.fixed_pitch = font.IsFixedWidth();
    request.serif = font.IsSerif();
    request.gothic = FontSupport::FindNoCase(family, "Goth") >= 0;

    SDF::Obj* dict = font.GetSDFObj();
    if (font.IsSimple()) {
        if (font.IsSymbolic()) {
            request.charset =
                dict->FindObj(SDF::Name(SDF::e_Encoding)) ? kDefaultCharset : kSymbolCharset;
        }
    } else {
        CompositeCharset(font, request);
    }
    const SDF::Obj* charset = dict->FindObj(SDF::Name(SDF::e__CharSet));
    // Comes last because a number here overrides the character set worked out above.
    if (charset && charset->IsNumber()) {
        request.charset = static_cast<uint8_t>(SDF::ToInt32(charset->GetNumber()));
    }
    return request;
}

std::shared_ptr<FontSupport::SystemFontFace> CreateSystemFont(FontImpl& font) {
    const FontSupport::SystemFontRequest request = FindSystemFont(font);
    FontSupport::SystemFontFile file;
    // Null tells the caller that the locator found no file for the request.
    if (!FontSupport::GetSystemFontLocator()->Locate(request, file)) return nullptr;
    return FontSupport::SystemFontFace::Open(file);
}

void GetSystemFontMetrics(const FontSupport::SystemFontFace& face, SDF::Obj& descriptor,
                          SDF::Obj& font_dict) {
    const FontSupport::SystemFontMetrics m = face.GetMetrics();
    descriptor.PutName(SDF::e_Type, SDF::e_FontDescriptor);
    descriptor.PutNumber(SDF::e_Ascent, m.ascent);
    descriptor.PutNumber(SDF::e_Descent, m.descent);
    descriptor.PutRect(SDF::e_FontBBox, m.bbox[0], m.bbox[1], m.bbox[2], m.bbox[3]);
    descriptor.PutNumber(SDF::e_ItalicAngle, m.italic_angle);
    // The bits are those of the PDF /Flags entry: 4 symbolic, 1 fixed pitch, 64 italic. An italic
    // fixed-pitch face gives 69.
    descriptor.PutNumber(SDF::e_Flags, 4 | (m.fixed_pitch ? 1 : 0) | (m.italic ? 64 : 0));
    descriptor.PutNumber(SDF::e_CapHeight, m.cell_height);
    descriptor.PutNumber(SDF::e_StemV, m.avg_width / 2);
    descriptor.PutNumber(SDF::e_AvgWidth, m.avg_width);
    descriptor.PutNumber(SDF::e_MaxWidth, m.max_width);
    // As the default width, this gives a CID without a width of its own the widest advance of the
    // face.
    font_dict.PutNumber(SDF::e_DW, m.max_width);
}

// The fraction is cut off, so 556.8 gives 556. A result of 0 can also mean that the advance could
// not be read.
int32_t GetSystemGlyphWidth(const FontSupport::SystemFontFace& face, uint32_t c,
                            bool is_glyph_index) {
    double advance = 0;
    if (!face.GetAdvance(c, is_glyph_index, advance)) return 0;
    return static_cast<int32_t>(advance);
}

bool GetSystemGlyphOutline(const FontSupport::SystemFontFace& face, uint32_t c, bool is_glyph_index,
                           double width, std::vector<uint8_t>& oprs, std::vector<double>& pts,
                           bool conics2cubics) {
    oprs.clear();
    pts.clear();
    double cell = 0;
    if (!face.GetAdvance(c, is_glyph_index, cell)) return false;
    {
        // FT_Load_Glyph replaces the glyph in the face's slot, so the outline must be copied out
        // before the lock is released.
        std::lock_guard lock(FT::GetFreeTypeMutex());
        FT_Face ft = face.GetFace();
        // Without a charmap a character code becomes glyph 0, the face's missing glyph.
        const uint32_t gid = is_glyph_index ? c : (ft->charmap ? FT_Get_Char_Index(ft, c) : 0);
        if (FT_Load_Glyph(ft, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) !=
                0 ||
            !DecomposeOutline(&ft->glyph->outline, oprs, pts, conics2cubics)) {
            return false;
        }
    }
    // A glyph wider than the PDF's width is compressed to it, a narrower one centred in it.
    double s = 1;
    double d = 0;
    // Width 500 with cell 600 gives s = 0.833 and no shift; width 600 with cell 500 gives s = 1
    // and d = 50. A cell of 0 would divide by zero, so such a glyph is neither compressed nor
    // shifted.
    if (cell > 0) {
        s = width / cell;
        if (s > 1) {
            s = 1;
            d = (width - cell) / 2;
        }
    }
    // The points were loaded unscaled, in the face's own units: at 2048 per em, k turns 1024 into
    // 500. The fit to the width touches x alone, so the height of the glyph is kept.
    const double k = 1000.0 / face.GetUnitsPerEm();
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
        pts[i] = pts[i] * k * s + d;
        pts[i + 1] *= k;
    }
    return true;
}

} // namespace plx::PDF::Fnt
