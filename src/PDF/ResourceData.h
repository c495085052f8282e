#pragma once

#include <cstdint>
#include <span>

namespace plx::PDF {

// The compiled-in bytes of the built-in resource document (generated at build time from
// the system's font and CMap data). Static: valid for the life of the process.
std::span<const uint8_t> GetResourceDocBytes();

// The compiled-in lookup tables of the predefined CMaps (the layout is described in
// tools/gen_resource_doc.py; read by Fnt::CMapTable::FindCompiled). Static: valid for the
// life of the process.
std::span<const uint8_t> GetCMapTableBytes();

// The compiled-in identity CMap program (every one-byte code is its own CID), as a zlib
// (Flate) stream. Static: valid for the life of the process.
std::span<const uint8_t> GetIdentityCMapBytes();

} // namespace plx::PDF
