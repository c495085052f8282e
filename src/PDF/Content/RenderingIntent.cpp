/*
 * Finds a rendering intent's code as its index in a table of names, so the order of the table
 * fixes the codes.
 */
#include "PDF/Content/RenderingIntent.h"

#include <cstring>

namespace plx::PDF {

int32_t RenderingIntentFromName(const char* name) {
    static constexpr const char* kIntents[] = {"AbsoluteColorimetric", "RelativeColorimetric",
                                               "Saturation", "Perceptual"};
    if (!name) return 4;
    for (int32_t code = 0; code < 4; ++code)
        if (std::strcmp(name, kIntents[code]) == 0) return code;
    return 4;
}

} // namespace plx::PDF
