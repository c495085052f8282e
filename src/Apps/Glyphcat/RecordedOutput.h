#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "Apps/Glyphcat/FileIdentity.h"

namespace glyphcat {

// What one part of a run would have done to the console, the status code and the output
// files, in order, kept to be played back later on the main thread: a document converted
// ahead of its turn, or the walk over the inputs that lists the documents to convert.
//
// A record that would pass its byte limit (or that memory cannot hold) stops growing and
// is incomplete from then on: its document is converted again in its turn instead.
class RecordedOutput {
public:
    // The limit of a document's record: what a few documents converted ahead may hold.
    static constexpr size_t kMaxBytes = size_t(64) << 20;

    explicit RecordedOutput(size_t max_bytes = kMaxBytes) : m_max_bytes(max_bytes) {}

    enum Kind : uint8_t {
        e_message,    // a message (`value` the mode, `text` the text)
        e_status,     // the status code became `value`
        e_input,      // the document `id` was opened
        e_page_start, // a page begins
        e_page_end,   // the page ends
        e_open,       // the page's output file `text` is opened
        e_write,      // the bytes `text` go to the open output file
        e_close,      // the output file is flushed and closed
        e_document,   // the document `text` is converted into the folder `folder`
    };
    struct Event {
        Kind kind;
        int32_t value = 0;
        std::string text;
        std::string folder;
        FileId id{};
    };

    void Add(Kind kind, int32_t value = 0, std::string text = std::string()) {
        Push(Event{kind, value, std::move(text), {}, {}});
    }
    void AddInput(const FileId& id) { Push(Event{e_input, 0, {}, {}, id}); }
    void AddDocument(const std::string& path, const std::string& folder) {
        Push(Event{e_document, 0, path, folder, {}});
    }
    // A line was asked of the console, which only the main thread may read: what was
    // recorded cannot stand for the conversion.
    void NoteConsoleRead() { m_complete = false; }
    // Whether the events hold everything that happened.
    bool IsComplete() const { return m_complete; }

    const std::vector<Event>& GetEvents() const { return m_events; }

private:
    void Push(Event event) {
        if (!m_complete) return;
        m_bytes += sizeof(Event) + event.text.size() + event.folder.size();
        if (m_bytes > m_max_bytes) {
            m_complete = false;
            return;
        }
        try {
            m_events.push_back(std::move(event));
        } catch (const std::bad_alloc&) {
            m_complete = false;
        }
    }

    const size_t m_max_bytes;
    std::vector<Event> m_events;
    size_t m_bytes = 0;
    bool m_complete = true;
};

} // namespace glyphcat
