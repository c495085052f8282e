#pragma once

#include <cstdint>

namespace plx::Platform {

// Result codes of the per-thread component-object set-up, in the usual convention: a
// negative code is a failure.
constexpr int32_t kComOk = 0;
// The thread was already set up in another threading mode; the library carries on.
constexpr int32_t kComChangedMode = static_cast<int32_t>(0x80010106u);

// The library sets up an apartment-threaded component-object environment on the thread
// that starts it. Nothing on Linux needs one, so this succeeds (kComOk) and does nothing.
int32_t InitializeComApartment();
// The matching tear-down on the thread that stops the library; does nothing.
void UninitializeComApartment();

} // namespace plx::Platform
