#pragma once

#include <mutex>

namespace plx::FT {

// The process-wide FreeType mutex: a plain, non-recursive lock held around every FreeType
// call on a face or on the library. Lock order: a font's own mutex, then a font kind's
// table mutex, then the face cache's lock, then this one; never the reverse. It lives until
// the process ends.
std::mutex& GetFreeTypeMutex();

} // namespace plx::FT
