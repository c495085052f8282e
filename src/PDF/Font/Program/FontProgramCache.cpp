#include "PDF/Font/Program/FontProgramCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <utility>

#include "FontSupport/FreeTypeInstance.h"
#include "FontSupport/FreeTypeMutex.h"
#include "SDF/DocBase.h"
#include "SDF/DocImplCaches.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Fnt {

FontProgram::~FontProgram() {
    if (face) {
        std::lock_guard<std::mutex> ft(FT::GetFreeTypeMutex());
        FT_Done_Face(face);
    }
}

void FontProgram::HoldFace(FT_FaceRec_* opened, uint32_t scale,
                           std::shared_ptr<FT::FreeTypeInstance> from) {
    instance = std::move(from);
    face = opened;
    outline_scale = scale;
    opening_charmap = opened->charmap;
}

FontProgramCache* FontProgramCache::Of(const SDF::Obj* stream, bool create) {
    SDF::DocBase* doc = stream ? stream->GetDocBase() : nullptr;
    SDF::DocImplCaches* caches = doc ? doc->GetCaches() : nullptr;
    if (!caches) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(caches->lock);
    if (!caches->font_programs && create)
        caches->font_programs = std::make_unique<FontProgramCache>();
    return static_cast<FontProgramCache*>(caches->font_programs.get());
}

std::shared_ptr<FontProgram> FontProgramCache::Take(const SDF::Obj* stream) {
    FontProgramCache* cache = Of(stream, false);
    if (!cache) return nullptr;
    std::shared_ptr<FontProgram> program;
    {
        std::lock_guard<std::mutex> guard(cache->m_mutex);
        const auto it = cache->m_entries.find(stream);
        // Only the cache holds a program no font uses, and only the cache hands it out.
        if (it == cache->m_entries.end() || it->second.program.use_count() != 1) return nullptr;
        it->second.last_use = ++cache->m_clock;
        program = it->second.program;
    }
    // The font before may have chosen another character map and hinted glyphs: the face
    // goes back to its state after opening (the size request runs the hinting set-up again).
    FT_Face face = program->face;
    std::lock_guard<std::mutex> ft(FT::GetFreeTypeMutex());
    if (face->charmap != program->opening_charmap) {
        if (program->opening_charmap)
            FT_Set_Charmap(face, program->opening_charmap);
        else
            face->charmap = nullptr;
    }
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
    request.width = 72;
    request.height = 72;
    request.horiResolution = face->units_per_EM * program->outline_scale;
    request.vertResolution = request.horiResolution;
    FT_Request_Size(face, &request);
    return program;
}

void FontProgramCache::Keep(const SDF::Obj* stream, const std::shared_ptr<FontProgram>& program) {
    FontProgramCache* cache = Of(stream, true);
    if (!cache || !program) return;
    std::shared_ptr<FontProgram> dropped;
    std::lock_guard<std::mutex> guard(cache->m_mutex);
    Entry& entry = cache->m_entries[stream];
    // A program another font of the same stream still uses stays; that font's successor
    // takes it.
    if (entry.program && entry.program.use_count() != 1) return;
    if (entry.program) cache->m_bytes -= entry.program->bytes->size();
    dropped = std::move(entry.program);
    entry.program = program;
    entry.last_use = ++cache->m_clock;
    cache->m_bytes += program->bytes->size();
    cache->Trim();
}

std::shared_ptr<const FontProgram> FontProgramCache::FindHeld(const SDF::Obj* stream) {
    FontProgramCache* cache = Of(stream, false);
    if (!cache) return nullptr;
    std::lock_guard<std::mutex> guard(cache->m_mutex);
    const auto it = cache->m_entries.find(stream);
    return it == cache->m_entries.end() ? nullptr : it->second.program;
}

bool FontProgramCache::FindFailure(const SDF::Obj* stream, std::string& failure) {
    FontProgramCache* cache = Of(stream, false);
    if (!cache) return false;
    std::lock_guard<std::mutex> guard(cache->m_mutex);
    const auto it = cache->m_entries.find(stream);
    if (it == cache->m_entries.end() || it->second.program) return false;
    failure = it->second.failure;
    return true;
}

void FontProgramCache::KeepFailure(const SDF::Obj* stream, const std::string& failure) {
    FontProgramCache* cache = Of(stream, true);
    if (!cache) return;
    std::lock_guard<std::mutex> guard(cache->m_mutex);
    Entry& entry = cache->m_entries[stream];
    // The stream's program was opened once (by a font that holds it or gave it back): a
    // failure of the same bytes cannot follow, and the program stays for the next font.
    if (!entry.program) entry.failure = failure;
}

void FontProgramCache::Trim() {
    while (m_bytes > m_max_bytes) {
        auto oldest = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->second.program.use_count() != 1) continue;
            if (oldest == m_entries.end() || it->second.last_use < oldest->second.last_use)
                oldest = it;
        }
        if (oldest == m_entries.end()) return;
        m_bytes -= oldest->second.program->bytes->size();
        m_entries.erase(oldest);
    }
}

} // namespace plx::PDF::Fnt
