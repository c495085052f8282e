#pragma once

#include <string>

namespace glyphcat {

struct AppOptions;

// What the walk of a folder met: the files of the input extension (converted, or reported
// as failed) with the entries reported as failed, and the sub-folders passed over.
struct WalkTally {
    size_t files = 0;
    size_t folders_passed_over = 0;
};

// Walks one folder (absolute path): files go to ProcessFile, sub-folders are entered only
// with `subfolders`, their names carried in `relative` so that output mirrors the tree. A
// folder already entered by this walk (reached again through a link) is passed over. A
// failure while one entry is handled is reported as the entry's path, ": " and the reason,
// records status 4 and the walk goes on; failures to open the folder or to move to its
// next entry reach the caller. Answers what the walk met, the sub-folders' included.
WalkTally ProcessDirectory(const std::string& folder, std::string relative, AppOptions& opts);

// Converts one file when its lower-cased extension equals opts.m_extension (others are
// skipped silently), after preparing its output folder (opts.m_output_folder followed by
// `relative`). Only a regular file (links followed) is opened: anything else is reported
// and recorded with status 4. False for a file skipped for its extension.
bool ProcessFile(const std::string& file, const std::string& relative, AppOptions& opts);

} // namespace glyphcat
