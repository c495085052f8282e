#include "Apps/Glyphcat/InputWalk.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include "Apps/Glyphcat/AppOptions.h"
#include "Apps/Glyphcat/Console.h"
#include "Apps/Glyphcat/DocumentConversion.h"
#include "Apps/Glyphcat/FileIdentity.h"
#include "Apps/Glyphcat/Misc.h"
#include "Platform/ReplacementFolder.h"

namespace glyphcat {
namespace fs = boost::filesystem;

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Records the folder as entered; false when this walk has entered it before.
bool EnterOnce(const std::string& folder, AppOptions& opts) {
    const std::optional<FileId> id = IdentifyFile(folder);
    if (!id) return true; // iteration will report the problem
    return opts.m_entered_folders.insert(*id).second;
}

void ReportEntryFailure(const std::string& path, const std::string& reason, AppOptions& opts) {
    opts.Message(e_error, PathToAscii(path) + ": " + reason);
    opts.m_status = e_status_read;
}

} // namespace

WalkTally ProcessDirectory(const std::string& folder, std::string relative, AppOptions& opts) {
    WalkTally tally;
    if (!EnterOnce(folder, opts)) return tally;
    if (opts.m_verbosity >= 2)
        opts.Message(e_message, "Processing directory: " + PathToUTF8(folder) + "...\n");

    const std::string name = fs::path(folder).filename().string();
    if (!name.empty() && !IsSeparator(name.front())) {
        if (!relative.empty() && !IsSeparator(relative.back())) relative += opts.m_separator;
        relative += name;
    }

    for (fs::directory_iterator it(folder), end; it != end; ++it) {
        const fs::path entry = it->path();
        try {
            if (fs::is_directory(fs::status(entry))) {
                if (!opts.m_subfolders) {
                    ++tally.folders_passed_over;
                    continue;
                }
                const WalkTally below = ProcessDirectory(entry.string(), relative, opts);
                tally.files += below.files;
                tally.folders_passed_over += below.folders_passed_over;
            } else if (ProcessFile(entry.string(), relative, opts)) {
                ++tally.files;
            }
            continue;
        } catch (const fs::filesystem_error& e) {
            // The file system's own reason ("Too many levels of symbolic links"), without
            // the name of the call that met it.
            ReportEntryFailure(entry.string(), e.code().message(), opts);
        } catch (const std::exception& e) {
            ReportEntryFailure(entry.string(), e.what(), opts);
        } catch (...) {
            ReportEntryFailure(entry.string(), "An unknown error encountered.", opts);
        }
        ++tally.files; // the entry is reported
    }
    return tally;
}

bool ProcessFile(const std::string& file, const std::string& relative, AppOptions& opts) {
    std::string extension = fs::path(file).extension().string();
    ToLowerCase(extension);
    if (extension != opts.m_extension) return false;

    // Pipes, devices and the like would block the run or never end; links are followed.
    boost::system::error_code ec;
    const fs::file_status st = fs::status(file, ec);
    if (st.type() != fs::regular_file) {
        if (ec && st.type() == fs::status_error)
            ReportEntryFailure(file, ec.message(), opts);
        else
            ReportEntryFailure(file, "not a regular file, skipped", opts);
        return true;
    }

    if (opts.m_verbosity >= 1) {
        opts.Message(e_message, PathToUTF8(file));
        opts.Message(e_message, "\n");
    }

    fs::path output_folder = opts.m_output_folder;
    if (!relative.empty()) {
        const fs::path root = fs::system_complete(opts.m_output_folder);
        output_folder = root / relative;
        // Made below the output folder without following a link that stands at a
        // sub-folder's name: whoever may write into a shared output folder must not send the
        // pages elsewhere.
        int error = 0;
        if (!plx::Platform::ReplacementFolder::OpenBelow(root.string(), relative, true, error)) {
            opts.Message(e_error, "Failed to create the output sub-directory: " +
                                      PathToAscii(output_folder.string()));
            opts.m_status = e_status_subfolder;
            return true;
        }
    }
    // The walk ahead of a run lists the document; it is converted in its turn.
    if (opts.mp_record)
        opts.mp_record->AddDocument(file, output_folder.string());
    else
        ProcessDocument(file, output_folder.string(), opts);
    return true;
}

} // namespace glyphcat
