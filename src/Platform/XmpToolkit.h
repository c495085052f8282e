#pragma once

#include <cstdint>

namespace plx::Platform {

// The XMP toolkit (exempi), which the library starts and stops with itself.
//
// Starts the toolkit. False when it fails, with the toolkit's error code in `error_code`.
bool InitializeXmpToolkit(int32_t& error_code);
// Stops the toolkit when InitializeXmpToolkit started it; nothing otherwise, so a failed
// start is never matched by a stop.
void TerminateXmpToolkit();

} // namespace plx::Platform
