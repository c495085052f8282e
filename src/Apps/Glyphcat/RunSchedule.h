#pragma once

#include <string>
#include <vector>

namespace glyphcat {

struct AppOptions;

// Handles one input named on the command line (a file or a folder); reports its own
// failures.
using InputHandler = void (*)(const std::string& input, AppOptions& opts);

// Converts the inputs of one run in their order. The walk over the inputs goes first and
// lists the documents; they are then converted ahead on the library's task queue (and by
// the main thread while it waits) with their output recorded, and the main thread plays
// back, one document after the other, what each would have sent to the console and written
// to its files: the console, the output files and the status code end exactly as when the
// documents are converted one after the other. A document that asks the console for a
// password, or that was converted ahead under a password a prompt has changed since, is
// converted again on the main thread in its turn. Runs of one document, and runs whose
// input extension is that of an output file (the walk might meet the outputs), convert one
// document after the other.
void ConvertInputs(const std::vector<std::string>& inputs, AppOptions& opts,
                   InputHandler handle_input);

} // namespace glyphcat
