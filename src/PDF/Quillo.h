#pragma once

#include <memory>
#include <mutex>

#include "Common/UString.h"

namespace plx {

class TaskQueueImpl;

// Starts and stops the whole library and answers its few process-wide paths. It has no
// instances; its state is process-wide.
//
// Initialize runs once before any other operation of the library, Terminate once after
// the last one. Both may be called again: a second Initialize changes nothing, Terminate
// on a library that is not initialised does nothing, and Initialize after Terminate
// starts the library afresh (a new FreeType library, new standard-font tables, a new
// resource document). The task queue is made by the first Initialize of the process only;
// after Terminate there is none.
//
// Initialize and Terminate hold the global lock from start to end. It is recursive: the
// thread that holds it may re-enter.
class Quillo {
public:
    // Raises "Unable to init COM" when the component-object set-up of the previous
    // Initialize failed, and whatever a start-up step raises; the steps that ran before
    // keep their effects and a later call runs every step again. A failure of the XMP
    // toolkit is raised after the library counts as initialised, with the toolkit's error
    // code.
    static void Initialize();
    static void Terminate();

    // Whether the library is initialised and no Initialize is running; asked under the
    // global lock.
    static bool IsInitialized();

    // The temporary folder, ending in '/': the stored one, or the system's, which is then
    // stored for the life of the library settings. Raises "Could not open TEMP path" when
    // the system names none.
    static UString GetSystemTempPath();
    // The persistent-cache folder of the library settings; empty when none is set.
    static UString GetPersistentCachePath();
    // Accepts `location` when it opens as a file for reading, or else when the library
    // folder joined with it does; stores what was accepted. False, keeping the earlier
    // location, when neither opens.
    static bool SetResourcesPath(const UString& location);

    // The process-wide task queue: made by the first call of the process and returned by
    // later ones (its manager thread starts with the first task posted); null once
    // Terminate has run, whether or not a queue was made before.
    static TaskQueueImpl* GetTaskQueueManager();
    // The global lock, created when there is none. Terminate discards it, so the next call
    // creates a fresh one; the reference keeps a discarded lock alive for its holder.
    static std::shared_ptr<std::recursive_mutex> GetGlobalMutex();
};

} // namespace plx
