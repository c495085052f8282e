/*
 * Supplies the two steps that icon annotations share: the colour operator that goes before a
 * drawing, and the storing of the finished content in a 20 by 20 box.
 */
#include "PDF/Annots/IconAppearance.h"

#include <cstdio>

#include "Common/Exception.h"
#include "PDF/Annot.h"
#include "Filters/Filter.h"
#include "SDF/Objects/FileStream.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Annots {

std::string IconFillOperator(const Annot& annot) {
    double rgb[3] = {1, 1, 1};
    if (annot.GetColorCompNum() != 0) {
        const ColorValue color = annot.GetColorAsRGB();
        for (int i = 0; i < 3; ++i) rgb[i] = color[i];
    }
    char text[96];
    // Without C this gives "1 1 1 rg ". The closing blank separates the operator from the drawing
    // that callers append.
    std::snprintf(text, sizeof text, "%g %g %g rg ", rgb[0], rgb[1], rgb[2]);
    return text;
}

void StoreIconAppearance(Annot& annot, const std::string& content) {
    const auto* data = reinterpret_cast<const uint8_t*>(content.data());
    SDF::Obj* stream = annot.GetAppearance();
    if (stream) {
        // An existing appearance stream gets new data in place; a new indirect stream is created
        // only when there is none.
        stream->SetStreamData(data, content.size(), nullptr);
    } else {
        SDF::DocBase* doc = annot.GetSDFObj()->GetDocBase();
        PLX_VERIFY(doc, "%s", "The annotation belongs to no document");
        stream = SDF::FileStream::CreateIndirect(*doc, data, content.size(), nullptr);
    }
    annot.SetAppearance(Annot::AddDefaultApp(stream, Rect(0, 0, 20, 20)));
}

} // namespace plx::PDF::Annots
