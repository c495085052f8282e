#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "SDF/DocAttachment.h"

struct FT_FaceRec_;
struct FT_CharMapRec_;

namespace plx::FT {
class FreeTypeInstance;
}

namespace plx::SDF {
class Obj;
}

namespace plx::PDF::Fnt {

// An embedded font program read from its stream and opened as a FreeType face, sized so
// that outline coordinates are the design units times `outline_scale`. The face reads from
// `bytes`; destroying the program closes the face under the FreeType mutex. A program serves
// one font at a time; fonts of the same stream drawn side by side open faces of their own on
// the same bytes.
struct FontProgram {
    FontProgram() = default;
    FontProgram(const FontProgram&) = delete;
    FontProgram& operator=(const FontProgram&) = delete;
    ~FontProgram();

    // The decoded program (never null once read), shared by every face opened on it.
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    FT_FaceRec_* face = nullptr;
    uint32_t outline_scale = 256;
    // The character map that FreeType chose when it opened the face (may be null): a font
    // that selects another one leaves the face so.
    FT_CharMapRec_* opening_charmap = nullptr;
    // Set when the glyph data cannot be read: the face serves its other tables only.
    bool outlines_damaged = false;
    // Of a program cut short inside its glyph locations or glyph data, by glyph index: the
    // glyphs whose outline lies wholly before the cut. Empty for a whole program.
    std::vector<bool> whole_outlines;
    bool cut_short = false;

    // Takes `opened`, a face FreeType opened on `bytes` and sized to `scale`, with the
    // instance of FreeType it came from.
    void HoldFace(FT_FaceRec_* opened, uint32_t scale, std::shared_ptr<FT::FreeTypeInstance> from);
    // Whether the outline of glyph `gid` can be read from the program.
    bool HasOutline(uint32_t gid) const {
        return !outlines_damaged &&
               (!cut_short || (gid < whole_outlines.size() && whole_outlines[gid]));
    }
    // What was found wrong with the program and what is done instead, for a damage note;
    // empty when nothing.
    std::string damage;
    // Keeps FreeType alive as long as the face.
    std::shared_ptr<FT::FreeTypeInstance> instance;
};

// The font programs a document's fonts have opened, by font-file stream, so that a font
// built again for a dictionary the resource cache let go (or for another dictionary with
// the same program) takes its face back instead of decoding and opening the program again.
// A program is handed to one font at a time; the cache keeps it for the next one when that
// font goes. Programs no font holds are dropped, least recently used first, once their bytes
// pass the budget (kMaxBytes unless said; FreeType's tables of each face come on top).
// A program that could not be read or opened is remembered by its failure, which every later
// font of the same stream takes as its own: many dictionaries can share one program stream,
// and a damaged one (up to the program size limit of inflated bytes) would otherwise cost its
// whole decoding again for each of them. Streams are only keys: objects of the document,
// which outlive the cache; a reopened document empties it. Owned by the document (its
// caches), thread-safe.
class FontProgramCache final : public SDF::DocAttachment {
public:
    static constexpr size_t kMaxBytes = size_t(64) << 20;

    explicit FontProgramCache(size_t max_bytes = kMaxBytes) : m_max_bytes(max_bytes) {}

    // The program kept for `stream` when no font holds it now, its face as FreeType opened
    // it; null when there is none, it is in use, or the stream belongs to no document.
    static std::shared_ptr<FontProgram> Take(const SDF::Obj* stream);
    // Keeps `program`, just opened from `stream`, for the later fonts of its document.
    static void Keep(const SDF::Obj* stream, const std::shared_ptr<FontProgram>& program);
    // The program kept for `stream` while a font holds it (a font of the same stream may open
    // a face of its own on its bytes); null when there is none.
    static std::shared_ptr<const FontProgram> FindHeld(const SDF::Obj* stream);
    // Why the program of `stream` could not be read or opened, when a font of its document
    // tried before: true with `failure` set; false when no font failed on it.
    static bool FindFailure(const SDF::Obj* stream, std::string& failure);
    // Remembers that the program of `stream` cannot be read or opened, and why.
    static void KeepFailure(const SDF::Obj* stream, const std::string& failure);

private:
    // A program, or for a stream whose program failed, none and the failure.
    struct Entry {
        std::shared_ptr<FontProgram> program;
        uint64_t last_use = 0;
        std::string failure;
    };

    static FontProgramCache* Of(const SDF::Obj* stream, bool create);
    // Drops unused programs, oldest first, until the bytes fit; the mutex held.
    void Trim();

    const size_t m_max_bytes;
    std::mutex m_mutex;
    std::unordered_map<const SDF::Obj*, Entry> m_entries;
    size_t m_bytes = 0;
    uint64_t m_clock = 0;
};

} // namespace plx::PDF::Fnt
