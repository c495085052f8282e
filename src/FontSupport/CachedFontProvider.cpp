/*
 * Adapts the font-provider interface to the library's face cache: GetFont goes straight to GetFace
 * without a data name, so only data cached under the request's own key can serve it.
 */
#include "FontSupport/CachedFontProvider.h"

#include "FontSupport/FaceCache.h"
#include "FontSupport/FreeTypeFace.h"
#include "FontSupport/FreeTypeLibrary.h"

namespace plx::FontSupport {

CachedFontProvider::CachedFontProvider(FT::FreeTypeLibrary& library) : mp_library(&library) {}

std::shared_ptr<FT::FreeTypeFace>
CachedFontProvider::GetFont(const FontRequest& request, uint32_t char_size, uint32_t resolution) {
    return mp_library->GetFaceCache().GetFace(request, char_size, resolution);
}

std::string_view CachedFontProvider::GetName() const {
    return "CachedFontProvider";
}

} // namespace plx::FontSupport
