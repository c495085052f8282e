#pragma once

#include "FontSupport/iFontProvider.h"

namespace plx::FT {
class FreeTypeLibrary;
} // namespace plx::FT

namespace plx::FontSupport {

// The font provider of the FreeType wrapper: hands out the shared faces of the wrapper's
// face cache, so a request finds a face only for font data already in that cache. Owned by
// the wrapper and valid while it lives.
class CachedFontProvider : public iFontProvider {
public:
    explicit CachedFontProvider(FT::FreeTypeLibrary& library);

    // Raises FreeTypeException when cached font data does not open as a face.
    std::shared_ptr<FT::FreeTypeFace> GetFont(const FontRequest& request, uint32_t char_size,
                                              uint32_t resolution) override;
    // "CachedFontProvider".
    std::string_view GetName() const override;

private:
    FT::FreeTypeLibrary* mp_library;
};

} // namespace plx::FontSupport
