#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "Apps/Glyphcat/FileIdentity.h"

namespace glyphcat {

// What one part of a run would have done to the console, the status code and the output
// files, in order, kept to be played back on the main thread: a document converted ahead of
// its turn, or the walk over the inputs that lists the documents to convert.
//
// A record may be made on one thread while another plays back what it holds so far
// (TakeEvents); a Gate it is given then decides whether each event may be kept, and may
// hold the recording thread until there is room. A record whose event is refused (or that
// memory cannot hold) stops growing and is incomplete from then on: its document is
// converted again in its turn instead.
class RecordedOutput {
public:
    // What a record answers to before it keeps an event: the run's bound on the output
    // that waits to be played back.
    class Gate {
    public:
        virtual ~Gate() = default;
        // Called on the recording thread, before an event of `bytes` is kept; may wait.
        // False refuses it (the record becomes incomplete).
        virtual bool Admit(size_t bytes) = 0;
        // Called on the recording thread once an event is kept.
        virtual void Added() = 0;
    };

    explicit RecordedOutput(Gate* gate = nullptr) : mp_gate(gate) {}
    RecordedOutput(const RecordedOutput&) = delete;
    RecordedOutput& operator=(const RecordedOutput&) = delete;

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

    // The bytes an event counts for against a bound.
    static size_t SizeOf(const Event& event) {
        return sizeof(Event) + event.text.size() + event.folder.size();
    }

    void Add(Kind kind, int32_t value = 0, std::string text = std::string()) {
        Push(Event{kind, value, std::move(text), {}, {}});
    }
    void AddInput(const FileId& id) { Push(Event{e_input, 0, {}, {}, id}); }
    void AddDocument(const std::string& path, const std::string& folder) {
        Push(Event{e_document, 0, path, folder, {}});
    }
    // A line was asked of the console, which only the main thread may read: what was
    // recorded cannot stand for the conversion.
    void NoteConsoleRead() { MarkIncomplete(); }
    // From now on nothing can ask the console for anything (a document's password is
    // settled): what is recorded may be played back while the rest is made.
    void NoteSettled() {
        std::lock_guard lock(m_lock);
        m_settled = true;
    }
    // Whether the events hold everything that happened.
    bool IsComplete() const {
        std::lock_guard lock(m_lock);
        return m_complete;
    }
    bool IsSettled() const {
        std::lock_guard lock(m_lock);
        return m_settled;
    }
    // Whether events wait to be taken.
    bool HasEvents() const {
        std::lock_guard lock(m_lock);
        return !m_events.empty();
    }

    // The events, for a record that is no longer made.
    const std::vector<Event>& GetEvents() const { return m_events; }
    // Moves the events recorded since the last call into `events` (emptied first) and
    // answers the bytes they count for.
    size_t TakeEvents(std::vector<Event>& events) {
        events.clear();
        std::lock_guard lock(m_lock);
        events.swap(m_events);
        const size_t bytes = m_bytes;
        m_bytes = 0;
        return bytes;
    }

private:
    void Push(Event event) {
        if (!IsComplete()) return;
        const size_t bytes = SizeOf(event);
        if (mp_gate && !mp_gate->Admit(bytes)) {
            MarkIncomplete();
            return;
        }
        {
            std::lock_guard lock(m_lock);
            try {
                m_events.push_back(std::move(event));
                m_bytes += bytes;
            } catch (const std::bad_alloc&) {
                m_complete = false;
            }
        }
        if (mp_gate) mp_gate->Added();
    }

    void MarkIncomplete() {
        std::lock_guard lock(m_lock);
        m_complete = false;
    }

    Gate* const mp_gate;
    mutable std::mutex m_lock;
    std::vector<Event> m_events; // guarded by m_lock, as are the fields below
    size_t m_bytes = 0;          // what the events not yet taken count for
    bool m_complete = true;
    bool m_settled = false;
};

} // namespace glyphcat
