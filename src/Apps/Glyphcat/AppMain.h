#pragma once

#include <cstdint>

namespace glyphcat {

struct AppOptions;

// The program's top level: parses the command line (UTF-8 arguments, the program name
// first), answers help and version, copies the options into `opts`, creates the output
// folder and hands every input to the walk. Returns the exit status: 0 at a normal end
// (also when documents failed), 2 when the library does not start, 3 when the output
// folder cannot be created, else the recorded status (1 when none) after an error that
// ends the run.
int AppMain(int argc, char** argv, AppOptions& opts);

} // namespace glyphcat
