/*
 * Builds one ASCII line from a page's sizes, boxes and rotation and sends it to WriteOutput by way
 * of opts.m_text, replacing the text held there.
 */
#include "Apps/Glyphcat/PageInfoForm.h"

#include <algorithm>
#include <string>

#include "Apps/Glyphcat/AppOptions.h"
#include "Apps/Glyphcat/Console.h"
#include "Apps/Glyphcat/Misc.h"

namespace glyphcat {

void WritePageInfo(const ConversionDocument::PageInfo& info, AppOptions& opts) {
    static const char* const kRotations[] = {"0", "90", "180", "270"};
    std::string line;
    if (opts.m_verbosity >= 3) line = "width, height, media box, crop box, page rotation:\n";
    const auto& m = info.media_box;
    const auto& c = info.crop_box;
    AppendDoubleFields(line,
                       {info.width, info.height, m.x1, m.y1, m.x2, m.y2, c.x1, c.y1, c.x2, c.y2});
    // The rotation is an index, 1 giving "90"; clamping keeps other values inside the table, so 7
    // prints "270".
    line += kRotations[std::clamp(info.rotation, 0, 3)];
    line += "\n";
    opts.m_text = plx::UString(line.data(), static_cast<int32_t>(line.size()), plx::UString::e_ascii);
    WriteOutput(opts, opts.m_text);
}

} // namespace glyphcat
