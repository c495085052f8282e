// Fonts created in a document: the standard fonts and non-embedded composite fonts drawn
// by a system font.
#include "PDF/Font.h"

#include <string>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "Common/WinCharSetGuess.h"
#include "PDF/Font/CreatedFontRegistry.h"
#include "PDF/Font/FontImpl.h"
#include "PDF/Font/FontNames.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "SDF/Objects/Str.h"

namespace plx::PDF {

namespace {

// Windows' "default" character set: what a font is made for when no text is given.
constexpr int32_t kDefaultCharset = 1;

// Whether a registered Type 0 font was made for `charset`: its descendant's /_CharSet,
// truncated to an integer. A damaged entry is no match.
bool IsMadeForCharset(const SDF::Obj* type0, int32_t charset) {
    if (!type0 || !type0->IsDict()) return false;
    const SDF::Obj* descendants = type0->FindObj(SDF::Name(SDF::e_DescendantFonts));
    if (!descendants || !descendants->IsArray() || descendants->Size() == 0) return false;
    const SDF::Obj* cid_font = descendants->GetAt(0);
    if (!cid_font->IsDict()) return false;
    const SDF::Obj* value = cid_font->FindObj(SDF::Name(SDF::e__CharSet));
    return value && value->IsNumber() && SDF::ToInt32(value->GetNumber()) == charset;
}

// The Type 0 dictionary of a new non-embedded font `name` for `charset`, with its CID
// font (the descriptor names the family for the substitution to find).
SDF::Indirect* MakeCompositeFont(SDF::SDFDoc& doc, const std::string& name, int32_t charset) {
    SDF::Indirect* type0 = doc.CreateIndirectDict();
    type0->PutName(SDF::e_Type, SDF::e_Font);
    type0->PutName(SDF::e_Subtype, SDF::e_Type0);
    type0->PutName(SDF::e_Encoding, SDF::e_Identity_H);
    type0->PutName(SDF::e_BaseFont, name.c_str());
    type0->PutArray(SDF::e__Subst);

    SDF::Indirect* cid_font = doc.CreateIndirectDict();
    type0->PutArray(SDF::e_DescendantFonts)->PushBack(cid_font);
    type0->PutName(SDF::e_ToUnicode, SDF::e_Identity_H);
    cid_font->PutName(SDF::e_Type, SDF::e_Font);
    cid_font->PutName(SDF::e_Subtype, SDF::e_CIDFontType0);
    cid_font->PutName(SDF::e_BaseFont, name.c_str());
    cid_font->PutNumber(SDF::e__CharSet, charset);
    SDF::Indirect* system_info = doc.CreateIndirectDict();
    system_info->PutString(SDF::e_Registry, "Adobe");
    system_info->PutString(SDF::e_Ordering, "Identity");
    system_info->PutNumber(SDF::e_Supplement, 0);
    cid_font->Put(SDF::Name(SDF::e_CIDSystemInfo), system_info);
    SDF::Obj* descriptor = cid_font->PutDict(SDF::e_FontDescriptor);
    descriptor->PutName(SDF::e_Type, SDF::e_FontDescriptor);
    descriptor->PutName(SDF::e_FontName, name.c_str());
    descriptor->PutString(SDF::e_FontFamily, name.c_str());
    return type0;
}

} // namespace

Font Font::Create(SDF::SDFDoc& doc, Base14Type type) {
    Font font;
    font.Adopt(FontImpl::Create(doc, type));
    return font;
}

Font Font::CreateByName(SDF::SDFDoc& doc, const char* name, const UString* text) {
    std::string font_name = name ? name : "";
    std::string style;
    bool bold = false;
    bool italic = false;
    return CreateNonEmbeddedCIDFont(doc, font_name, style, bold, italic, text);
}

Font Font::CreateLike(SDF::SDFDoc& doc, const Font& like, const UString* text) {
    std::string font_name = like.GetName();
    std::string style;
    bool bold = like.IsForceBold();
    bool italic = like.IsItalic();
    return CreateNonEmbeddedCIDFont(doc, font_name, style, bold, italic, text);
}

Font Font::CreateNonEmbeddedCIDFont(SDF::SDFDoc& doc, std::string& name, std::string& style,
                                    bool& bold, bool& italic, const UString* text) {
    Fnt::ParseFontName(name, style, bold, italic);
    if (bold && italic) {
        name += "-BoldItalic";
    } else if (bold) {
        name += "-Bold";
    } else if (italic) {
        name += "-Italic";
    }
    int32_t charset = kDefaultCharset;
    if (text && text->GetLength() != 0) {
        charset = Common::GuessWinCharSet(text->GetBody().data(), text->GetLength()).charset;
    }
    const std::string key = name + "_" + std::to_string(charset);
    SDF::Obj* registered = Fnt::FindCreatedFont(doc, key.c_str());
    if (IsMadeForCharset(registered, charset)) return Font(registered);

    SDF::Indirect* type0 = MakeCompositeFont(doc, name, charset);
    Fnt::RegisterCreatedFont(doc, key.c_str(), type0);
    Font font(type0);
    // Choosing the substitute system font gives the descriptor its metrics.
    font.GetUnitsPerEm();
    if (SDF::Obj* descriptor = font.InitSubstFontDescriptor()) {
        descriptor->PutName(SDF::e_FontName, name.c_str());
        descriptor->PutString(SDF::e_FontFamily, name.c_str());
    }
    return font;
}

} // namespace plx::PDF
