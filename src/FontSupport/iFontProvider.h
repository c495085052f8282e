#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace plx::FT {
class FreeTypeFace;
} // namespace plx::FT

namespace plx::FontSupport {

struct FontRequest;

// A source of FreeType faces for font requests. The caller shares ownership of a returned
// face with the provider's cache.
class iFontProvider {
public:
    // The face for the request at a character size (1/64 point) and resolution (dpi), or
    // null when no face can be made.
    virtual std::shared_ptr<FT::FreeTypeFace> GetFont(const FontRequest& request,
                                                      uint32_t char_size, uint32_t resolution) = 0;
    virtual ~iFontProvider() = default;
    // The provider's name; the view is valid for the provider's lifetime.
    virtual std::string_view GetName() const = 0;
    // A face to fall back on; none by default.
    virtual std::shared_ptr<FT::FreeTypeFace> GetFallbackFont();
};

} // namespace plx::FontSupport
