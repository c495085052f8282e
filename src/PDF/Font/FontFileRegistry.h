#pragma once

#include <cstdint>
#include <string>

namespace plx::PDF::Fnt {

// The process-wide registry of font files by family and style name, which font
// substitution asks before anything else. Nothing in this system registers a file, so the
// registry stays empty; library shut-down empties it.

// The file and face index registered for a font name: the whole name as a family, else
// its family (ParseFontName) with its style ("Regular" when none), then "BoldItalic",
// "Italic" or "Bold" by the name's flags, then the family's first style. False when no
// family matches; `face_index` is 0 then.
bool FindRegisteredFontFile(const char* font_name, std::string& path, uint32_t& face_index);

// Empties the registry.
void ClearFontFileRegistry();

} // namespace plx::PDF::Fnt
