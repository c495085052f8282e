#pragma once

#include <memory>
#include <mutex>

namespace plx::Filters {
class Filter;
}

namespace plx::PDF::Color {
class ColorManagementModule;
}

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

    // Creates the resources lock when missing and, unless the resources are already open,
    // the library settings and the predefined colour-space table.
    static void Init();
    // Destroys the settings, the colour-space table and the resources lock. Harmless when
    // nothing is open.
    static void Terminate();
    // Takes the resources lock (creating it on the first use of the process).
    [[nodiscard]] static LockGuard Lock();

    // A new input over the compiled-in, Flate-compressed identity CMap program; the caller
    // owns the filter and undoes the compression.
    static std::unique_ptr<Filters::Filter> GetIdentityCMap();

    // The colour-management module; this system installs none.
    static Color::ColorManagementModule* GetColorManagementModule() { return nullptr; }
};

} // namespace plx::PDF
