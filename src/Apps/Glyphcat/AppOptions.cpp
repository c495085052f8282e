/*
 * Routes what a conversion reports either straight out or into a RecordedOutput. With no record
 * set, messages go to the callback and input ids into the set; SetRecord diverts both, and the
 * status codes as well, until it is called with null. Replay later gives recorded messages and
 * codes their effect on an options object.
 */
#include "Apps/Glyphcat/AppOptions.h"

#include <boost/filesystem/operations.hpp>

namespace glyphcat {

AppOptions::AppOptions() = default;

AppOptions::~AppOptions() {
    // Closing in the destructor body deletes the file while mp_page_buffer still exists; members
    // are destroyed in reverse order, which would free the buffer first.
    SetOutputFile(nullptr);
}

const char* AppOptions::Message(int32_t mode, const std::string& text) {
    if (mp_record) {
        // No answer can come while recording, so the request is noted and its text dropped.
        if (mode == e_read_line)
            mp_record->NoteConsoleRead();
        else
            mp_record->Add(RecordedOutput::e_message, mode, text);
        return nullptr;
    }
    if (!m_callback) return nullptr;
    return m_callback(mode, text.c_str(), mp_callback_context);
}

void AppOptions::SetOutputFile(std::unique_ptr<plx::Filters::Filter> file) {
    // The writer must not keep a window of the file that goes.
    m_writer.SetFilter(nullptr);
    m_output_file = std::move(file);
    if (m_output_file) m_writer.SetFilter(m_output_file.get());
}

void AppOptions::AddInputFile(const FileId& id) {
    if (mp_record)
        mp_record->AddInput(id);
    else
        m_input_files.insert(id);
}

void AppOptions::SetRecord(RecordedOutput* record) {
    mp_record = record;
    // RunStatus records through a pointer of its own, so both must change together.
    m_status.mp_record = record;
    m_recorded_file_open = false;
}

bool AppOptions::Replay(const RecordedOutput::Event& event) {
    switch (event.kind) {
    case RecordedOutput::e_message:
        // Takes the ordinary route, so the message is recorded again if this object has a record
        // set itself.
        Message(event.value, event.text);
        return true;
    case RecordedOutput::e_status:
        m_status = event.value;
        return true;
    default:
        return false;
    }
}

void AppOptions::CopySettings(const AppOptions& other) {
    m_separator = other.m_separator;
    m_verbosity = other.m_verbosity;
    m_subfolders = other.m_subfolders;
    m_to_console = other.m_to_console;
    m_format = other.m_format;
    m_encoding = other.m_encoding;
    m_clip = other.m_clip;
    m_pages = other.m_pages;
    m_prefix = other.m_prefix;
    m_digits = other.m_digits;
    m_output_folder = other.m_output_folder;
    m_pass = other.m_pass;
    m_wordcount = other.m_wordcount;
    m_charcount = other.m_charcount;
    m_pageinfo = other.m_pageinfo;
    m_noligatures = other.m_noligatures;
    m_nodehyphen = other.m_nodehyphen;
    m_no_dup_remove = other.m_no_dup_remove;
    m_punct_break = other.m_punct_break;
    m_remove_hidden_text = other.m_remove_hidden_text;
    m_no_invisible_text = other.m_no_invisible_text;
    m_xml_words_as_elements = other.m_xml_words_as_elements;
    m_output_bbox = other.m_output_bbox;
    m_xml_output_styles = other.m_xml_output_styles;
    m_noprompt = other.m_noprompt;
    m_extension = other.m_extension;
    mp_opener = other.mp_opener;
}

} // namespace glyphcat
