#include "Apps/Glyphcat/DocumentConversion.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <system_error>

#include <boost/filesystem/path.hpp>

#include "Apps/Glyphcat/AppOptions.h"
#include "Apps/Glyphcat/Console.h"
#include "Apps/Glyphcat/ConversionDocument.h"
#include "Apps/Glyphcat/FileIdentity.h"
#include "Apps/Glyphcat/Misc.h"
#include "Apps/Glyphcat/PageForms.h"
#include "Apps/Glyphcat/PageOutputFile.h"
#include "Apps/Glyphcat/RecordedOutput.h"
#include "Common/Exception.h"
#include "Common/Utf8.h"

namespace glyphcat {
namespace {

plx::UString Ascii(const std::string& bytes) {
    return plx::UString(bytes.data(), static_cast<int32_t>(bytes.size()), plx::UString::e_ascii);
}

// The password as typed is UTF-8 and goes to the security handler as its characters, which
// the handler prepares for the document's revision; bytes that are not UTF-8 go one unit
// a byte.
plx::UString PasswordText(const std::string& bytes) {
    if (!plx::Common::IsValidUtf8(bytes)) return Ascii(bytes);
    return plx::UString(bytes.data(), static_cast<int32_t>(bytes.size()), plx::UString::e_utf8);
}

// Why the system refuses to open `path` for reading ("Permission denied"); empty when it
// opens, since such a file was refused for what it holds.
std::string ReadRefusal(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::generic_category().message(errno);
    ::close(fd);
    return {};
}

// Settles the password; false (after reporting) when the document stays closed.
bool OpenSecurity(ConversionDocument& doc, const std::string& path, AppOptions& opts) {
    bool ok = opts.m_pass.empty() ? doc.InitSecurityHandler()
                                  : doc.InitStdSecurityHandler(PasswordText(opts.m_pass));
    if (!ok && opts.m_noprompt) {
        opts.Message(e_error, "A valid password is required to open: " + PathToAscii(path));
        opts.m_status = e_status_password;
        return false;
    }
    for (int attempt = 0; !ok && attempt < 3; ++attempt) {
        opts.Message(e_message, "Wrong password.\nPlease enter the correct password: ");
        if (const char* line = opts.Message(e_read_line, "")) opts.m_pass = line;
        ok = doc.InitStdSecurityHandler(PasswordText(opts.m_pass));
    }
    if (!ok) {
        opts.Message(e_error, "Wrong password. Failed to open: " + PathToAscii(path));
        opts.m_status = e_status_password;
        return false;
    }
    return true;
}

// Reports a failed write of the page's output file; the rest of the document is abandoned,
// since a full disk fails the next pages alike.
bool ReportWriteFailure(const std::string& name, const OutputWriteError& error, AppOptions& opts) {
    opts.Message(e_error, "Failed to write the output file: " + PathToAscii(name) + ": " +
                              error.what() + "\n");
    opts.m_status = e_status_output_file;
    opts.SetOutputFile(nullptr);
    return false;
}

// After a failed page, what was written of it (the lines read before the failure) goes to
// its file; false when that write fails.
bool KeepPartialOutput(const std::string& name, AppOptions& opts) {
    if (opts.m_to_console || !opts.HasOutputFile()) return true;
    try {
        ClosePageFile(opts);
    } catch (const OutputWriteError& e) {
        return ReportWriteFailure(name, e, opts);
    }
    return true;
}

enum PageFileStart { e_file_open, e_page_skipped, e_document_abandoned };

// Opens the output file `name` of a page, unless it would replace an input or a pipe, a
// device or a socket holds its name (the page is skipped), or it cannot be created (the
// rest of the document is abandoned); each is reported.
// While recording, the opening is recorded and checked when it is played back.
PageFileStart StartPageFile(const std::string& name, AppOptions& opts) {
    if (opts.mp_record) {
        opts.mp_record->Add(RecordedOutput::e_open, 0, name);
        opts.m_recorded_file_open = true;
        return e_file_open;
    }
    const PageFileTarget target = FindPageFile(name, opts);
    if (ReplacesInput(target, opts)) {
        opts.Message(e_error,
                     "The output file would replace an input file: " + PathToAscii(name) + "\n");
        opts.m_status = e_status_output_file;
        return e_page_skipped;
    }
    if (IsSpecialFile(target)) {
        opts.Message(e_error, "The output file's name is taken by a pipe, a device or a socket: " +
                                  PathToAscii(name) + "\n");
        opts.m_status = e_status_output_file;
        return e_page_skipped;
    }
    try {
        OpenPageFile(target, opts);
    } catch (const std::exception& e) {
        // A file that the system refuses comes with its reason.
        const bool refused = dynamic_cast<const OutputWriteError*>(&e) != nullptr;
        opts.Message(e_error, "Failed to create the output file: " + PathToAscii(name) +
                                  (refused ? std::string(": ") + e.what() : "") + "\n");
        opts.m_status = e_status_output_file;
        return e_document_abandoned;
    }
    return e_file_open;
}

// Marks the start and the end of a page in a record: a page whose output file turns out
// to replace an input when the record is played back is passed over up to its end.
class RecordedPage {
public:
    explicit RecordedPage(AppOptions& opts) : m_opts(opts) {
        if (m_opts.mp_record) m_opts.mp_record->Add(RecordedOutput::e_page_start);
    }
    ~RecordedPage() {
        if (m_opts.mp_record) m_opts.mp_record->Add(RecordedOutput::e_page_end);
    }
    RecordedPage(const RecordedPage&) = delete;
    RecordedPage& operator=(const RecordedPage&) = delete;

private:
    AppOptions& m_opts;
};

std::string FailedPage(int32_t n, const std::string& path) {
    return "Failed to convert page: " + std::to_string(n) + " in " +
           PathToAscii(boost::filesystem::path(path).filename().string());
}

// Converts one page; false when the rest of the document must be abandoned.
bool ProcessPage(ConversionDocument& doc, int32_t n, const std::string& path,
                 const std::string& output_base, const std::string& counter, AppOptions& opts) {
    const RecordedPage recorded(opts);
    std::string name;
    try {
        if (opts.m_verbosity >= 2)
            opts.Message(e_message, "Processing page: " + std::to_string(n) + "...\n");
        if (!opts.m_to_console) {
            name = OutputFileName(output_base, counter, n, opts);
            switch (StartPageFile(name, opts)) {
            case e_file_open:
                break;
            case e_page_skipped:
                return true;
            case e_document_abandoned:
                return false;
            }
        }
        WritePageForm(doc, n, opts);
        if (!opts.m_to_console) ClosePageFile(opts);
    } catch (const OutputWriteError& e) {
        return ReportWriteFailure(name, e, opts);
    } catch (const plx::Common::Exception&) {
        std::string message = "A PDF error occurred during processing";
        // What is wrong with the page; the library's own report would speak of its code.
        if (opts.m_verbosity >= 2)
            message +=
                std::string(opts.m_pageinfo ? "\nThe boxes of page " : "\nThe content of page ") +
                std::to_string(n) + " cannot be read.";
        opts.Message(e_error, message);
        opts.m_status = e_status_page;
        return KeepPartialOutput(name, opts);
    } catch (const std::bad_alloc&) {
        // Memory that ran out outside the page walk (which keeps what it read before): the
        // reason is said, since the same page may convert when memory is free again.
        opts.Message(e_error, FailedPage(n, path) + ": memory ran out.\n");
        opts.m_status = e_status_page;
        return KeepPartialOutput(name, opts);
    } catch (...) {
        opts.Message(e_error, FailedPage(n, path) + ".\n");
        opts.m_status = e_status_page;
        return KeepPartialOutput(name, opts);
    }
    return true;
}

} // namespace

bool ProcessDocument(const std::string& path, const std::string& output_folder, AppOptions& opts) {
    std::string output_base;
    bool opened = false;
    // What is wrong with the file when reading it fails, by the part that was being read:
    // said at verbosity 2, where the library's own report would speak of its code.
    const char* damage = "No document catalog is found in it, neither through its "
                         "cross-reference data nor by a scan of the whole file.";
    try {
        const std::string stem = boost::filesystem::path(path).stem().string();
        PLX_VERIFY(opts.mp_opener, "No document opener");
        if (const std::optional<FileId> id = IdentifyFile(path)) opts.AddInputFile(*id);
        std::unique_ptr<ConversionDocument> doc = opts.mp_opener->Open(path);
        opened = true;
        damage = "Its encryption dictionary cannot be read.";
        if (!OpenSecurity(*doc, path, opts)) return false;
        damage = "Its document catalog, or the root of its page tree, is missing or damaged.";
        doc->RefreshFieldAppearances();
        // Nothing below asks the console: what is recorded may be played back meanwhile.
        if (opts.mp_record) opts.mp_record->NoteSettled();

        // A /Count that claims more pages than the tree holds must not size the selection;
        // the leaves are counted only as far as the page list can tell counts apart, so that
        // "-a 1" of a long document walks its tree to the first page only.
        const int32_t claimed = std::max(doc->GetPageCount(), 0);
        const int32_t reach = std::min(claimed, PageCountReach(opts.m_pages));
        damage = "Its page tree is damaged.";
        const int32_t page_count = std::min(reach, doc->CountPageLeaves(reach));
        PageSet pages;
        try {
            ParsePages(opts.m_pages, pages, page_count);
        } catch (const std::exception&) {
            opts.Message(e_error, "An illegal value was specified for 'pages' option: " +
                                      opts.m_pages + "\n");
            opts.m_status = e_status_option_value;
        }

        std::string folder = output_folder;
        if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
        output_base = folder + opts.m_separator + (opts.m_prefix.empty() ? stem : opts.m_prefix);
        const std::string counter = CounterFormat(opts, pages.size());

        for (int32_t n : pages) {
            // A record that no longer keeps what happens (memory ran out, the run ended, or
            // the document is converted again in its turn) ends the conversion.
            if (opts.mp_record && !opts.mp_record->IsComplete()) return false;
            switch (doc->FindPage(n)) {
            case ConversionDocument::e_not_found:
                opts.Message(e_error, "Page number " + std::to_string(n) + " not found.\n");
                opts.m_status = e_status_page;
                continue;
            case ConversionDocument::e_null:
                opts.Message(e_error, "Page number " + std::to_string(n) + " is null.\n");
                opts.m_status = e_status_page;
                continue;
            case ConversionDocument::e_found:
                break;
            }
            if (!ProcessPage(*doc, n, path, output_base, counter, opts)) return false;
        }
        return true;
    } catch (const plx::Common::Exception& e) {
        std::string message =
            "Failed to read: " + PathToAscii(path) + "\nThe file is not a valid PDF document.";
        // A file the system does not let us read comes with the system's reason.
        const std::string refusal = opened ? "" : ReadRefusal(path);
        if (!refusal.empty()) message += " (" + refusal + ")";
        if (opts.m_verbosity >= 2) {
            message += "\nTrying to save to: " + PathToAscii(output_base);
            if (dynamic_cast<const plx::Common::BadAllocException*>(&e))
                message += "\nMemory ran out while it was read.";
            else if (refusal.empty())
                message += std::string("\n") + damage;
        }
        opts.Message(e_error, message);
        opts.m_status = e_status_read;
    } catch (...) {
        opts.Message(e_error, "An unknown error occurred while reading the file.");
        opts.m_status = e_status_read;
    }
    return false;
}

bool DocumentPlayback::Play(const std::vector<RecordedOutput::Event>& events, AppOptions& opts) {
    for (const RecordedOutput::Event& e : events) {
        if (m_abandoned) return false;
        if (m_skip_page) {
            m_skip_page = e.kind != RecordedOutput::e_page_end;
            continue;
        }
        if (opts.Replay(e)) continue;
        try {
            switch (e.kind) {
            case RecordedOutput::e_input:
                opts.AddInputFile(e.id);
                break;
            case RecordedOutput::e_open:
                m_name = e.text;
                switch (StartPageFile(m_name, opts)) {
                case e_file_open:
                    break;
                case e_page_skipped:
                    m_skip_page = true;
                    break;
                case e_document_abandoned:
                    m_abandoned = true;
                    break;
                }
                break;
            case RecordedOutput::e_write:
                WriteOutputBytes(opts, e.text);
                break;
            case RecordedOutput::e_close:
                ClosePageFile(opts);
                break;
            default:
                break;
            }
        } catch (const OutputWriteError& error) {
            ReportWriteFailure(m_name, error, opts);
            m_abandoned = true;
        }
    }
    return !m_abandoned;
}

} // namespace glyphcat
