#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "FontSupport/FontDataCache.h"

namespace plx::FontSupport {
struct FontRequest;
} // namespace plx::FontSupport

namespace plx::FT {

class FreeTypeFace;
class FreeTypeLibrary;

// The faces of the cached font provider: every face still alive by its sized request name
// (weakly), the 8 most recently used faces (strongly), and the font data they are made
// from, by request name, within a byte budget. A face is never opened twice for one sized
// name while it lives. Every operation takes the library's face-cache lock.
class FaceCache {
public:
    static constexpr size_t kRecentFaces = 8;

    FaceCache(uint32_t budget, FreeTypeLibrary& library);
    ~FaceCache();
    FaceCache(const FaceCache&) = delete;
    FaceCache& operator=(const FaceCache&) = delete;

    // The shared face for a request at a character size (1/64 point) and resolution: the
    // live one, or a new one made from the font data cached under `data_name` or else under
    // the request's name; null when no data is cached. Raises FreeTypeException when the
    // data does not open; nothing is cached then.
    std::shared_ptr<FreeTypeFace> GetFace(const FontSupport::FontRequest& request,
                                          uint32_t char_size, uint32_t resolution,
                                          std::string_view data_name = {});

    // Caches font data under a request name (MakeRequestKey(...).name) or a data name, so
    // that later requests can make faces from it. Only tests call it: the library puts in
    // only the data of faces it made, so nothing else gives the cache data to start from.
    void AddFontData(std::string_view name, std::shared_ptr<FontData> data);

    // Empties the live-face map and the recent list. The caller holds the face-cache lock.
    void Clear();

private:
    void Touch(const std::shared_ptr<FreeTypeFace>& face);

    FreeTypeLibrary& m_library;
    std::map<std::string, std::weak_ptr<FreeTypeFace>> m_live;
    std::deque<std::shared_ptr<FreeTypeFace>> m_recent; // most recently used first
    FontDataCache m_data_cache;
};

} // namespace plx::FT
