#pragma once

#include <cstdint>

namespace plx::Platform {

// The XMP toolkit (exempi), started on first use and stopped with the library.
//
// Starts the toolkit. False when it fails, with the toolkit's error code in `error_code`.
bool InitializeXmpToolkit(int32_t& error_code);
// Starts the toolkit unless a start of it is still in force; code that works with XMP
// calls this first. Raises plx::Common::Exception "XMP toolkit initialization failed,
// error <code>" (carrying the code) when the toolkit cannot start.
void UseXmpToolkit();
// Stops the toolkit when InitializeXmpToolkit started it; nothing otherwise, so a failed
// start is never matched by a stop.
void TerminateXmpToolkit();

} // namespace plx::Platform
