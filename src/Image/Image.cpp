/*
 * Raises by default, so an image kind that has a colour profile must override GetICCProfile.
 */
#include "Image/Image.h"

#include "Common/Exception.h"
#include "Filters/Filter.h"

namespace plx::Img {

Image::~Image() = default;

std::unique_ptr<Filters::Filter> Image::GetICCProfile() {
    PLX_RAISE("GetICCProfile() cannot be called on this image.");
}

} // namespace plx::Img
