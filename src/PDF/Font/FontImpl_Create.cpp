// Standard fonts created in a document.
#include "PDF/Font/FontImpl.h"

#include "Common/Exception.h"
#include "PDF/Font/Base14Font.h"
#include "PDF/Font/Type1Font.h"
#include "SDF/Indirect.h"
#include "SDF/Name.h"
#include "SDF/SDFDoc.h"

namespace plx::PDF {

// Builds the dictionary in the document first, then the font over it, which borrows that
// dictionary, so `doc` has to outlive the result.
std::unique_ptr<FontImpl> FontImpl::Create(SDF::SDFDoc& doc, Font::Base14Type type) {
    SDF::Indirect* dict = doc.CreateIndirectDict();
    dict->PutName(SDF::e_Type, SDF::e_Font);
    dict->PutName(SDF::e_Subtype, SDF::e_Type1);
    // Has to precede the GetBase14Font lookup, which takes `type` as its key; e_null itself is
    // refused too.
    PLX_VERIFY_AS(type >= 0 && type < Font::e_null, "false", "Not a base14 font");
    dict->PutName(SDF::e_BaseFont, Fnt::GetBase14Font(type).name);
    dict->PutName(SDF::e_Encoding, SDF::e_WinAnsiEncoding);
    return std::make_unique<Fnt::Type1Font>(dict);
}

} // namespace plx::PDF
