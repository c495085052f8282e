#include "Apps/Glyphcat/RunSchedule.h"

#include <atomic>
#include <condition_variable>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>

#include "Apps/Glyphcat/AppOptions.h"
#include "Apps/Glyphcat/DocumentConversion.h"
#include "Apps/Glyphcat/RecordedOutput.h"
#include "Common/Task.h"
#include "Common/TaskQueueImpl.h"
#include "PDF/Quillo.h"

namespace glyphcat {
namespace {

// Documents converted ahead of the one played back, at most: enough to keep every worker
// busy behind a long document, few enough that what they recorded stays small.
constexpr size_t kMaxAhead = 16;

// One document converted ahead with its output recorded, by a worker of the task queue or
// by the main thread while it waits for an earlier document.
class DocumentJob final : public plx::Task {
public:
    DocumentJob(const RecordedOutput::Event& step, const AppOptions& opts)
        : m_path(step.text), m_folder(step.folder) {
        m_opts.CopySettings(opts);
        m_opts.SetRecord(&m_record);
    }

    bool Run() override {
        if (Claim()) Convert();
        return false;
    }

    // True for the one caller that gets to convert the document.
    bool Claim() { return !m_claimed.exchange(true); }

    // Converts the document into the record; the job is done afterwards, also when the
    // conversion raised.
    void Convert() {
        try {
            ProcessDocument(m_path, m_folder, m_opts);
            m_converted = true;
        } catch (const std::exception&) {
            // Converted again in its turn, where the failure is reported.
        }
        {
            std::lock_guard lock(m_lock);
            m_done = true;
        }
        m_finished.notify_all();
    }

    bool IsDone() {
        std::lock_guard lock(m_lock);
        return m_done;
    }
    void WaitUntilDone() {
        std::unique_lock lock(m_lock);
        m_finished.wait(lock, [this] { return m_done; });
    }

    // Gives the document's output in its turn: played back when the record holds all of it,
    // converted here when it does not (a password asked of the console, a password typed
    // since the job began, a record too large, a conversion that raised).
    void Finish(AppOptions& opts) {
        if (m_converted && m_record.IsComplete() && m_opts.m_pass == opts.m_pass)
            PlayBackDocument(m_record, opts);
        else
            ProcessDocument(m_path, m_folder, opts);
    }

    const std::string& GetPath() const { return m_path; }
    const std::string& GetFolder() const { return m_folder; }

private:
    const std::string m_path;
    const std::string m_folder;
    AppOptions m_opts;
    RecordedOutput m_record;
    std::atomic<bool> m_claimed{false};
    std::mutex m_lock;
    std::condition_variable m_finished;
    bool m_done = false;      // guarded by m_lock
    bool m_converted = false; // written before m_done is set
};

// Output files have these extensions: a walk for them might meet the files the run writes.
bool WalkMayMeetOutputs(const AppOptions& opts) {
    return opts.m_extension == ".txt" || opts.m_extension == ".xml";
}

// The documents of a run in their order, converted ahead on the task queue.
class Schedule {
public:
    Schedule(const RecordedOutput& steps, AppOptions& opts) : m_opts(opts) {
        for (const RecordedOutput::Event& e : steps.GetEvents())
            if (e.kind == RecordedOutput::e_document) m_documents.push_back(&e);
        // One document gains nothing from a worker.
        if (m_documents.size() >= 2) mp_queue = plx::Quillo::GetTaskQueueManager();
    }
    ~Schedule() {
        // Only after a failure of the main thread: what no one has begun is not begun.
        for (const std::shared_ptr<DocumentJob>& job : m_jobs) job->Cancel();
    }
    Schedule(const Schedule&) = delete;
    Schedule& operator=(const Schedule&) = delete;

    // The next document in turn: converted by the main thread when no one has taken it,
    // otherwise played back once done; the main thread converts later documents meanwhile.
    void ConvertNext() {
        PostAhead();
        if (m_jobs.empty()) {
            const RecordedOutput::Event& step = *m_documents[m_next++];
            ProcessDocument(step.text, step.folder, m_opts);
            return;
        }
        std::shared_ptr<DocumentJob> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        PostAhead();
        if (job->Claim()) {
            ProcessDocument(job->GetPath(), job->GetFolder(), m_opts);
            return;
        }
        while (!job->IsDone()) {
            DocumentJob* later = ClaimLater();
            if (!later) {
                job->WaitUntilDone();
                break;
            }
            later->Convert();
        }
        job->Finish(m_opts);
    }

private:
    DocumentJob* ClaimLater() {
        for (const std::shared_ptr<DocumentJob>& later : m_jobs)
            if (later->Claim()) return later.get();
        return nullptr;
    }

    void PostAhead() {
        while (mp_queue && m_next < m_documents.size() && m_jobs.size() < kMaxAhead) {
            auto job = std::make_shared<DocumentJob>(*m_documents[m_next], m_opts);
            // Earlier documents first.
            const auto priority = static_cast<uint32_t>(
                std::numeric_limits<uint32_t>::max() - std::min<size_t>(m_next, 0xFFFFFFFEu));
            try {
                mp_queue->PostTask(job, priority);
            } catch (const std::exception&) {
                // No worker can be started: the main thread converts the documents itself.
                mp_queue = nullptr;
                return;
            }
            m_jobs.push_back(std::move(job));
            ++m_next;
        }
    }

    AppOptions& m_opts;
    std::vector<const RecordedOutput::Event*> m_documents;
    size_t m_next = 0; // the first document not yet given a job
    std::deque<std::shared_ptr<DocumentJob>> m_jobs;
    plx::TaskQueueImpl* mp_queue = nullptr;
};

} // namespace

void ConvertInputs(const std::vector<std::string>& inputs, AppOptions& opts,
                   InputHandler handle_input) {
    if (WalkMayMeetOutputs(opts)) {
        for (const std::string& input : inputs) handle_input(input, opts);
        return;
    }
    // The walk goes first and lists the documents between its own messages.
    RecordedOutput steps(std::numeric_limits<size_t>::max());
    opts.SetRecord(&steps);
    for (const std::string& input : inputs) handle_input(input, opts);
    opts.SetRecord(nullptr);
    if (!steps.IsComplete()) {
        // Memory could not hold the list: the walk goes again, converting as it goes.
        for (const std::string& input : inputs) handle_input(input, opts);
        return;
    }

    Schedule schedule(steps, opts);
    for (const RecordedOutput::Event& e : steps.GetEvents()) {
        if (e.kind == RecordedOutput::e_document)
            schedule.ConvertNext();
        else
            opts.Replay(e);
    }
}

} // namespace glyphcat
