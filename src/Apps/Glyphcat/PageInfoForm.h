#pragma once

#include "Apps/Glyphcat/ConversionDocument.h"

namespace glyphcat {

struct AppOptions;

// Writes the page-information line through WriteOutput: width, height, media box, crop
// box (each number followed by ", ") and the rotation in degrees, with the header line
// "width, height, media box, crop box, page rotation:" before it from verbosity 3.
void WritePageInfo(const ConversionDocument::PageInfo& info, AppOptions& opts);

} // namespace glyphcat
