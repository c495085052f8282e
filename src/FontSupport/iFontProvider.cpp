/*
 * Gives providers without a fallback face a null default, which callers must expect.
 */
#include "FontSupport/iFontProvider.h"

namespace plx::FontSupport {

std::shared_ptr<FT::FreeTypeFace> iFontProvider::GetFallbackFont() {
    return nullptr;
}

} // namespace plx::FontSupport
