#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace glyphcat {

struct AppOptions;

// Handles one input named on the command line (a file or a folder); reports its own
// failures.
using InputHandler = void (*)(const std::string& input, AppOptions& opts);

// What the documents converted ahead may hold of their output at once, waiting to be
// played back. Text output is small beside it: only a run of very large outputs behind a
// long document reaches it.
constexpr size_t kMaxWaitingBytes = size_t(256) << 20;

// Converts the inputs of one run in their order. The walk over the inputs goes first and
// lists the documents; every worker of the library's task queue then converts them ahead,
// whatever their size (the largest begun first, then in their order), with their output
// recorded, while the main thread plays back, one document after the other, what each
// would have sent to the console and written to its files, as it comes: the console, the
// output files and the status code end exactly as when the documents are converted one
// after the other. A document whose output would pass `max_waiting_bytes` of recorded
// output waiting to be played back waits for room, or for its turn; the document in turn
// is never held, so that a long one does not stall the run. A document that no worker has
// begun by its turn is converted then by the main thread; so is one that asks the console
// for a password, or that was converted ahead under a password a prompt has changed
// since. Runs of one document, and runs whose input extension is that of an output file
// (the walk might meet the outputs), convert one document after the other.
void ConvertInputs(const std::vector<std::string>& inputs, AppOptions& opts,
                   InputHandler handle_input, size_t max_waiting_bytes = kMaxWaitingBytes);

} // namespace glyphcat
