#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "Apps/Glyphcat/RecordedOutput.h"
#include "Common/UString.h"
#include "Filters/Filter.h"
#include "Filters/FilterWriter.h"

namespace plx::Platform {
class ReplacementFolder;
}

namespace glyphcat {

class DocumentOpener;

// The front end's message sink: mode 1 error, 2 message, 3 read one line (the answer is
// returned, valid until the next mode-3 call), 4 an output file was created. Every mode
// but 3 returns null. The text is NUL-terminated UTF-8.
using MessageCallback = const char* (*)(int32_t mode, const char* text, void* context);

// Message modes of MessageCallback.
enum MessageMode : int32_t { e_error = 1, e_message = 2, e_read_line = 3, e_file_created = 4 };

// Status codes recorded in AppOptions::m_status by the failure that happened last.
enum StatusCode : int32_t {
    e_status_subfolder = 1,
    e_status_option_value = 1, // a value of -a, -c or -f is refused; conversion goes on

    e_status_output_file = 3,
    e_status_read = 4,
    e_status_password = 5,
    e_status_page = 6
};

// The run's status code (a StatusCode, 0 while nothing failed). While the options record
// their output, each new value is recorded too, so that it takes effect in its turn.
class RunStatus {
public:
    RunStatus& operator=(int32_t value) {
        m_value = value;
        if (mp_record) mp_record->Add(RecordedOutput::e_status, value);
        return *this;
    }
    operator int32_t() const { return m_value; }

private:
    friend struct AppOptions;
    int32_t m_value = 0;
    RecordedOutput* mp_record = nullptr;
};

// The one options record of the program, built in main and passed by reference to every
// front-end operation for the whole run. Paths are kept as the bytes the file system
// uses (UTF-8 in practice; other bytes are still processed).
struct AppOptions {
    AppOptions();
    ~AppOptions();
    AppOptions(const AppOptions&) = delete;
    AppOptions& operator=(const AppOptions&) = delete;

    // Sends one message through m_callback (nothing when none is installed); returns the
    // callback's answer. While a record is set, the message is recorded instead, and a line
    // asked of the console (mode 3) is noted there and answered with null.
    const char* Message(int32_t mode, const std::string& text);
    // Replaces the current output file (the previous one is deleted) and sets the writer
    // over it; null closes without a new one.
    void SetOutputFile(std::unique_ptr<plx::Filters::Filter> file);
    // Whether a page's output file is open (or, while recording, would be).
    bool HasOutputFile() const { return m_output_file || m_recorded_file_open; }
    // Counts the document `id` among the inputs of the run (see m_input_files).
    void AddInputFile(const FileId& id);
    // Sends messages, status codes and output files to `record` from now on (borrowed; null
    // stops recording).
    void SetRecord(RecordedOutput* record);
    // Gives a recorded message or status code its effect now; false, doing nothing, for an
    // event of another kind.
    bool Replay(const RecordedOutput::Event& event);
    // Takes every setting of the run from `other`: the options of the command line, the
    // password, the output folder and the document opener; no output state, status,
    // callback or inputs. A new setting of the run belongs here too.
    void CopySettings(const AppOptions& other);

    std::string m_separator = "/";
    RunStatus m_status;
    int32_t m_verbosity = 1;
    bool m_subfolders = false;
    bool m_to_console = true;
    std::string m_format;
    std::string m_encoding;
    std::string m_clip;
    std::string m_pages;
    std::string m_prefix;
    int32_t m_digits = -1;
    boost::filesystem::path m_output_folder;
    std::string m_pass;
    bool m_wordcount = false;
    bool m_charcount = false;
    bool m_pageinfo = false;
    bool m_noligatures = false;
    bool m_nodehyphen = false;
    bool m_no_dup_remove = false;
    bool m_punct_break = false;
    bool m_remove_hidden_text = false;
    bool m_no_invisible_text = false;
    bool m_xml_words_as_elements = false;
    bool m_output_bbox = false;
    bool m_xml_output_styles = false;
    bool m_noprompt = false;
    std::string m_extension = ".pdf";
    MessageCallback m_callback = nullptr;
    void* mp_callback_context = nullptr;
    // One piece of page output before WriteOutput writes it.
    plx::UString m_text;
    // Conversion buffer reused by WriteOutput.
    std::string m_buffer;
    std::unique_ptr<plx::Filters::Filter> m_output_file;
    plx::Filters::FilterWriter m_writer;
    // The folder of the last page file, kept open for the pages that follow it there.
    std::shared_ptr<const plx::Platform::ReplacementFolder> mp_page_folder;
    // The write buffer that every page file uses in turn, made with the first.
    std::unique_ptr<uint8_t[]> mp_page_buffer;

    // Opens documents for ProcessDocument; borrowed, set by main (tests install their own).
    DocumentOpener* mp_opener = nullptr;
    // Device and inode of the folders entered by the current walk, so that a link that
    // leads back up the tree is not followed a second time.
    std::set<std::pair<uint64_t, uint64_t>> m_entered_folders;
    // The inputs of the run, so that no output file replaces one: the files named on the
    // command line and every document opened so far (device and inode), and the folders
    // named on the command line (absolute, links resolved) whose files the walk converts.
    std::set<std::pair<uint64_t, uint64_t>> m_input_files;
    std::vector<std::string> m_input_folders;
    // Where messages, status codes and output files go instead while set: a document
    // converted ahead, or the walk that lists the documents (see RunSchedule.h).
    RecordedOutput* mp_record = nullptr;
    // While recording: a page's output file would be open.
    bool m_recorded_file_open = false;
};

} // namespace glyphcat
