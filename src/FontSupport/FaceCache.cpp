/*
 * Finds or opens faces through three layers: a weak map by sized name, a short strong list that
 * keeps recent faces open, and the font data store that new faces are made from. A hit in the map
 * refreshes the other two layers as well. The face-cache lock is taken first and the FreeType
 * mutex, when a face must be opened, inside it.
 */
#include "FontSupport/FaceCache.h"

#include <algorithm>
#include <mutex>

#include "FontSupport/FontRequest.h"
#include "FontSupport/FreeTypeFace.h"
#include "FontSupport/FreeTypeLibrary.h"
#include "FontSupport/FreeTypeMutex.h"

namespace plx::FT {

FaceCache::FaceCache(uint32_t budget, FreeTypeLibrary& library)
    : m_library(library), m_data_cache(budget) {}

FaceCache::~FaceCache() = default;

std::shared_ptr<FreeTypeFace> FaceCache::GetFace(const FontSupport::FontRequest& request,
                                                 uint32_t char_size, uint32_t resolution,
                                                 std::string_view data_name) {
    const FontSupport::RequestKey key = FontSupport::MakeRequestKey(request, char_size, resolution);
    std::lock_guard<std::mutex> lock(m_library.GetFaceCacheMutex());

    auto live = m_live.find(key.sized_name);
    if (live != m_live.end()) {
        if (std::shared_ptr<FreeTypeFace> face = live->second.lock()) {
            // A live face can outlast its data in the store; inserting it again lets other sizes
            // of the same name be made from it.
            m_data_cache.Insert(key.name, face->GetFontData()); // most recently used again
            Touch(face);
            return face;
        }
        m_live.erase(live);
    }

    // An empty `data_name` finds nothing here, so the request's own name decides.
    std::shared_ptr<FontData> data = m_data_cache.Lookup(data_name);
    if (!data) {
        data = m_data_cache.Lookup(key.name);
    }
    if (!data) {
        return nullptr;
    }

    std::shared_ptr<FreeTypeFace> face;
    {
        std::lock_guard<std::mutex> ft_lock(GetFreeTypeMutex());
        // Opened before the two inserts: if this raises, neither the store nor the live map gains
        // an entry.
        face = std::make_shared<FreeTypeFace>(m_library, data, char_size, resolution);
        m_data_cache.Insert(key.name, data);
        m_live[key.sized_name] = face;
    }
    // Outside the FreeType mutex: touching may close the face that leaves the recent list.
    Touch(face);
    return face;
}

void FaceCache::AddFontData(std::string_view name, std::shared_ptr<FontData> data) {
    std::lock_guard<std::mutex> lock(m_library.GetFaceCacheMutex());
    m_data_cache.Insert(name, std::move(data));
}

void FaceCache::Touch(const std::shared_ptr<FreeTypeFace>& face) {
    auto it = std::find(m_recent.begin(), m_recent.end(), face);
    if (it != m_recent.end()) {
        // Moves the face to the front and keeps the order of the rest: touching C in A, B, C gives
        // C, A, B.
        std::rotate(m_recent.begin(), it, it + 1);
        return;
    }
    if (m_recent.size() >= kRecentFaces) {
        m_recent.pop_back();
    }
    m_recent.push_front(face);
}

void FaceCache::Clear() {
    // The font data store is left alone, so later requests can still open faces from it.
    m_live.clear();
    m_recent.clear();
}

} // namespace plx::FT
