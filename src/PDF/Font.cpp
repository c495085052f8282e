/*
 * Turns font handles into calls on a shared FontImpl. A handle gets its implementation from a
 * dictionary through the resource cache, from Adopt for one already built, or by taking over a
 * bare pointer as CreateStandIn does. The forwarding methods then check mp_impl and pass their
 * arguments on unchanged, so results, limits and errors that depend on the font kind come from the
 * implementation. Because copies share that object, a change made through one handle shows through
 * the others. IsWhiteSpaceCode stands apart and needs no font.
 */
#include "PDF/Font.h"

#include <memory>

#include "Common/CharMaps.h"
#include "Common/Exception.h"
#include "PDF/Font/FontImpl.h"
#include "PDF/Font/StandInFont.h"
#include "PDF/SharedHandle.h"
#include "SDF/SharedResourceCache.h"

namespace plx::PDF {

namespace {

// The white-space units as ranges of UTF-16 units.
constexpr Common::UnitRange kWhiteSpace[] = {
    {0x0001, 0x0020}, {0x00A0, 0x00A0}, {0x2000, 0x200F}, {0x2028, 0x202F}, {0x206A, 0x206F},
};

} // namespace

// CreateFromSDF is handed over as the factory, so the cache decides whether a new implementation
// has to be built for this dictionary.
Font::Font(SDF::Obj* font_dict) {
    const bool v = AcquireSharedResource<FontImpl>(mp_impl, font_dict, &FontImpl::CreateFromSDF);
    PLX_VERIFY(v, "Bad font");
}

// Insert reports whether the cache took the pointer. If it did, mp_impl may refer to an older
// entry for the same dictionary, so callers must go on with the handle and not with the object
// they passed in.
void Font::Adopt(std::unique_ptr<FontImpl> impl) {
    if (SDF::SharedResourceCache::Insert(mp_impl, impl.get())) {
        // The cache owns it now (or has dropped it for an entry made meanwhile).
        impl.release();
        // The release comes before this check because the check can raise: a unique_ptr still
        // holding the object would then delete what the cache owns. The cast is dynamic since an
        // entry made meanwhile may be another kind of resource.
        PLX_VERIFY_AS(dynamic_cast<FontImpl*>(mp_impl.Get()), "v", "Bad font");
        return;
    }
    // No cache took the object, so this handle becomes its first owner and the object lives as
    // long as the handles do.
    mp_impl = SDF::SharedResourcePtr(impl.release());
}

Font::Font(FontImpl* impl) : mp_impl(impl) {}

Font Font::CreateStandIn(SDF::Obj* font_dict) {
    return Font(FontImpl::CreateStandIn(font_dict).release());
}

// An empty handle gives e_null here and does not raise, because a dynamic_cast of a null pointer
// is null.
Font::Base14Type Font::GetStandIn() const {
    const auto* stand_in = dynamic_cast<const Fnt::StandInFont*>(GetImpl());
    return stand_in ? stand_in->GetStandIn() : e_null;
}

// This does not check for an empty handle, which is why the forwarding methods verify mp_impl
// first. The pointer is not const even from a const handle, so a const method here can still make
// the implementation load or remember something.
FontImpl* Font::GetImpl() const {
    // Only fonts ever enter a handle: the constructors check the cache's answer.
    return static_cast<FontImpl*>(mp_impl.Get());
}

Font::Type Font::GetType() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetType();
}

bool Font::IsSimple() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->IsSimple();
}

SDF::Obj* Font::GetDescriptor() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetDescriptor();
}

std::string Font::GetName() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetName();
}

std::string Font::GetFamilyName() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetFamilyName();
}

uint16_t Font::GetUnitsPerEm() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetUnitsPerEm();
}

bool Font::IsFixedWidth() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->IsFixedWidth();
}

bool Font::IsSerif() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->IsSerif();
}

bool Font::IsSymbolic() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->IsSymbolic();
}

bool Font::IsItalic() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->IsItalic();
}

bool Font::IsAllCap() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->IsAllCap();
}

bool Font::IsForceBold() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->IsForceBold();
}

bool Font::IsHorizontalMode() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->IsHorizontalMode();
}

// The writing mode is kept in the shared implementation, so it changes for every copy of this
// handle, not for this one alone.
void Font::SetHMode(bool horizontal) {
    PLX_VERIFY(mp_impl, "Bad font");
    GetImpl()->SetHMode(horizontal);
}

// For a CIDFont the code is a CID, and despite the const this call may measure a missing width and
// add it to the dictionary's /W.
double Font::GetWidth(uint32_t char_code) const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetWidth(char_code);
}

double Font::GetMaxWidth() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetMaxWidth();
}

double Font::GetMissingWidth() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetMissingWidth();
}

double Font::GetVerticalAdvance(uint32_t char_code, double& pos_vect_x, double& pos_vect_y) const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetVerticalAdvance(char_code, pos_vect_x, pos_vect_y);
}

CharCodeIterator Font::CharCodeBegin() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->CharCodeBegin();
}

CharCodeIterator Font::CharCodeEnd() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->CharCodeEnd();
}

// A CIDFont raises here, since it knows CIDs and no character codes; ask the Type 0 font above it.
bool Font::MapToUnicode(uint32_t char_code, char16_t* out, int32_t room, uint32_t& count,
                        bool use_tounicode) const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->MapToUnicode(char_code, out, room, count, use_tounicode);
}

bool Font::GetGlyphPath(uint32_t char_code, std::vector<uint8_t>& oprs, std::vector<double>& pts,
                        bool conics2cubics, const Common::Matrix2D* transform, bool is_glyph_index,
                        uint32_t* glyph_index) const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetGlyphPath(char_code, oprs, pts, conics2cubics, transform, is_glyph_index,
                                   glyph_index);
}

bool Font::IsEmbedded() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->IsEmbedded();
}

double Font::GetAscent() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetAscent();
}

double Font::GetDescent() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetDescent();
}

Rect Font::GetBBox() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetBBox();
}

bool Font::IsCFF() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->IsCFF();
}

Common::Matrix2D Font::GetType3FontMatrix() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetType3FontMatrix();
}

SDF::Obj* Font::GetType3GlyphStream(uint32_t char_code) const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetType3GlyphStream(char_code);
}

// The descendant comes back as a handle of its own, with its own implementation behind it.
Font Font::GetDescendant() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetDescendant();
}

uint32_t Font::MapToCID(uint32_t char_code) const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->MapToCID(char_code);
}

// How a code becomes an index depends on the kind: a plain CIDFont returns the CID itself, while a
// CIDType2Font may go through its /CIDToGIDMap.
bool Font::GetGlyphIndex(uint32_t char_code, uint32_t& glyph_index) const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetGlyphIndex(char_code, glyph_index);
}

double Font::GetBuiltInWidth(uint32_t char_code) const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetBuiltInWidth(char_code);
}

double Font::GetGIDHorzAdvance(uint32_t glyph_index) const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetGIDHorzAdvance(glyph_index);
}

double Font::GetGIDVertAdvance(uint32_t glyph_index) const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetGIDVertAdvance(glyph_index);
}

double Font::GetGIDDescender(uint32_t glyph_index) const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetGIDDescender(glyph_index);
}

void Font::ReadFontDescriptor() {
    PLX_VERIFY(mp_impl, "Bad font");
    GetImpl()->ReadFontDescriptor();
}

SDF::Obj* Font::InitSubstFontDescriptor() {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->InitSubstFontDescriptor();
}

int32_t Font::GetSubstGlyphWidth(uint32_t unicode_char) const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetSubstGlyphWidth(unicode_char);
}

// Handles that share an implementation get the same mutex. It is recursive, so a thread that holds
// it can call font methods that lock it again, as CIDFont::GetWidth does when it measures.
std::recursive_mutex& Font::GetFontMutex() const {
    PLX_VERIFY(mp_impl, "Bad font");
    return GetImpl()->GetFontMutex();
}

// Like SetHMode this changes the shared implementation, so the setting holds for every handle on
// it until it is set again.
void Font::SetGIDMap(bool is_gid, uint32_t width_code) {
    PLX_VERIFY(mp_impl, "Bad font");
    GetImpl()->SetGIDMap(is_gid, width_code);
}

// Both ends of a range count. U+0000 is not white space, as the first range starts at 1, and
// neither is U+3000, which lies in no range.
bool IsWhiteSpaceCode(uint32_t unit) {
    // Higher bits are dropped before the comparison, so 0x10020 is tested as 0x0020 and counts as
    // a space.
    const uint16_t u = static_cast<uint16_t>(unit);
    for (const Common::UnitRange& range : kWhiteSpace) {
        if (u >= range.first && u <= range.last) return true;
    }
    return false;
}

} // namespace plx::PDF
