#pragma once

#include <memory>
#include <mutex>

namespace plx::Filters {
class Filter;
}

namespace plx::SDF {
class Name;
class Obj;
class SDFDoc;
} // namespace plx::SDF

namespace plx::PDF::Color {
class ColorManagementModule;
}

namespace plx::PDF::Fnt {
class CMapStm;
class Type1Font;
} // namespace plx::PDF::Fnt

namespace plx::PDF {

// The library's built-in resources: the resource document compiled into the program (a
// PDF-syntax file whose trailer maps the 14 standard font names, /F, to Type 1 font
// dictionaries and the predefined CMap names, /C, to CMap streams), the compiled-in
// identity CMap, and the process-wide objects that start and stop with them: the library
// settings, the predefined colour-space table and the resources lock.
//
// The resources lock is recursive, so an operation that holds it may call another that
// takes it. It guards the resource document, the library settings and the loading of the
// standard fonts. It is created on first use and again by Init, and destroyed by
// Terminate; between Terminate and the next Init, Lock holds nothing.
//
// The resource document is read-only. Objects found in it are borrowed until Terminate.
// The fonts build their standard Type 1 fonts over FindBase14FontDict, under Lock; the
// predefined CMaps come from GetCMap, which keeps them until Terminate.
class Resource {
public:
    // An owning hold of the resources lock, released when the guard goes; an empty guard
    // (between Terminate and Init) holds nothing.
    class LockGuard {
    public:
        LockGuard() = default;
        explicit LockGuard(std::shared_ptr<std::recursive_mutex> lock);
        LockGuard(LockGuard&& other) noexcept = default;
        LockGuard& operator=(LockGuard&& other) noexcept;
        ~LockGuard();

        bool OwnsLock() const { return m_lock != nullptr; }

    private:
        std::shared_ptr<std::recursive_mutex> m_lock;
    };

    // Creates the resources lock when missing and, unless the document is already open,
    // the library settings and the predefined colour-space table, and makes the document
    // available: it is opened on its first use (most runs need none of it), by every
    // accessor below, until Terminate. What opening it raises passes on to that use.
    static void Init();
    // Closes the document and destroys the settings, the colour-space table and the
    // resources lock. Harmless when nothing is open.
    static void Terminate();
    // Opens the resource document when it is not open. A failure passes the reader's
    // exception on and leaves the document closed, so that the next request tries again.
    static void OpenResourceDoc();
    // Takes the resources lock (creating it on the first use of the process).
    [[nodiscard]] static LockGuard Lock();

    // The resource document (opened now when Init made it available), or null; borrowed
    // until Terminate.
    static SDF::SDFDoc* GetDoc();

    // The font dictionary that /F maps `name` to, opening the document when needed; null
    // when /F has no such entry. Raises "Cannot find or load Quillo resources" when the
    // document cannot be opened, and the strict lookup's "The dictionary does not contain
    // required key: F" when the trailer lacks /F. Borrowed until Terminate.
    static SDF::Obj* FindBase14FontDict(const SDF::Name& name);
    // A new Type 1 font, owned by the caller, over the font dictionary that /F maps
    // `name` to, opening the document when needed. Raises as FindBase14FontDict does, and
    // what the font raises (a name /F lacks: "Non-standard font is missing the
    // descriptor").
    static std::unique_ptr<Fnt::Type1Font> GetBase14Font(const SDF::Name& name);
    // Whether /C holds a CMap of this name. Opens the document when needed; raises as
    // FindBase14FontDict does (for /C).
    static bool IsRecognizedCMap(const char* name);
    // The decoded program of the CMap that /C maps the name object's text to, as a new
    // input owned by the caller; null when the document is not available (this call opens
    // it only when Init made it available). A name that /C lacks raises "The dictionary
    // does not contain required key: " and the name.
    static std::unique_ptr<Filters::Filter> GetCMapProgram(const SDF::Obj& name);
    // The built-in CMap that /C maps the name object's text to, as a new CMap owned by the
    // caller; null between Terminate and Init. The build read every predefined program
    // into tables (GetCMapTableBytes), which the first request of a process takes without
    // opening the document or parsing; later requests share them. A name that the tables
    // lack is looked up in /C and raises as GetCMapProgram does.
    static std::unique_ptr<Fnt::CMapStm> GetCMap(const SDF::Obj& name);

    // A new input over the compiled-in, Flate-compressed identity CMap program; the caller
    // owns the filter and undoes the compression.
    static std::unique_ptr<Filters::Filter> GetIdentityCMap();

    // The colour-management module; this system installs none.
    static Color::ColorManagementModule* GetColorManagementModule() { return nullptr; }
};

} // namespace plx::PDF
