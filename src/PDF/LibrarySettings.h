#pragma once

#include <mutex>

#include "Common/UString.h"

namespace plx {

// The process-wide settings of the library: four folder paths, each a string with a lock
// of its own, all empty when the object is made. Only the temporary folder is ever
// stored; the other paths keep their place and answer empty.
//
// The one object is created by the first request of the process and again by the start-up
// of the built-in resources when it is missing; their shut-down destroys it. In between,
// the getters answer an empty path and the setter does nothing. Creation and destruction
// happen under the resources lock (PDF::Resource::Lock).
class LibrarySettings {
public:
    // Copies of the paths; empty when the settings object is missing.
    static UString GetPersistentCachePath();
    static UString GetLibraryPath();
    static UString GetTempPath();
    // Stores the temporary folder; nothing when the settings object is missing.
    static void SetTempPath(const UString& path);

    // Creates the object when it is missing (start-up of the resources).
    static void CreateIfMissing();
    // Destroys the object (shut-down of the resources); nothing when it is missing.
    static void Destroy();

    LibrarySettings() = default;
    LibrarySettings(const LibrarySettings&) = delete;
    LibrarySettings& operator=(const LibrarySettings&) = delete;

private:
    // One path under its own lock, read by copy and written by assignment.
    class Path {
    public:
        UString Get() const;
        void Set(const UString& value);

    private:
        mutable std::mutex m_lock;
        UString m_value;
    };

    // Destroyed in the reverse order: temporary folder first. Nothing reads or stores the
    // first path; it keeps its place.
    Path m_first_path;
    Path m_persistent_cache_path;
    Path m_library_path;
    Path m_temp_path;
};

} // namespace plx
