#pragma once

namespace plx::SDF {
class Obj;
class SDFDoc;
} // namespace plx::SDF

namespace plx::PDF::Fnt {

// The library's own record of the fonts it created in a document: the catalog's
// "__quillo_private" dictionary holds a "Font" dictionary from a font key (chosen by the
// font's creator) to the font dictionary. Saving converts the fonts recorded here and
// removes the private dictionary from the catalog.
//
// Both operations need the catalog ("Doc root not found") and leave both dictionaries in
// it, made empty when missing (a value of another kind under either key is replaced).

// The font dictionary registered under `key`, or null. Borrowed from the document.
SDF::Obj* FindCreatedFont(SDF::SDFDoc& doc, const char* key);

// Records `font` (an indirect font dictionary of `doc`) under `key`, replacing an earlier
// entry of that key.
void RegisterCreatedFont(SDF::SDFDoc& doc, const char* key, SDF::Obj* font);

// The name of the catalog key of the private dictionary.
inline constexpr char kPrivateDataKey[] = "__quillo_private";

} // namespace plx::PDF::Fnt
