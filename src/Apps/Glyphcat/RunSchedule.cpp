#include "Apps/Glyphcat/RunSchedule.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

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
constexpr size_t kMinAhead = 16;
constexpr size_t kAheadPerWorker = 2;
// A document of this size or more takes seconds where most take milliseconds: it is begun
// with the run, so that its turn does not find it just started and the documents after it
// waiting. At most half the workers take such documents early.
constexpr uintmax_t kLargeDocument = uintmax_t(2) << 20;
// Jobs begun with the run come before every other; then earlier documents first.
constexpr uint32_t kEarlyPriority = std::numeric_limits<uint32_t>::max();

uint32_t PriorityInTurn(size_t index) {
    return kEarlyPriority - 1 - static_cast<uint32_t>(std::min<size_t>(index, kEarlyPriority - 2));
}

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
        if (m_documents.size() < 2) return;
        mp_queue = plx::Quillo::GetTaskQueueManager();
        const size_t workers = mp_queue->GetWorkerSlotCount();
        m_max_ahead = std::max(kMinAhead, kAheadPerWorker * workers);
        PostLargeDocuments(std::max<size_t>(1, workers / 2));
    }
    ~Schedule() {
        // Only after a failure of the main thread: what no one has begun is not begun.
        for (const std::shared_ptr<DocumentJob>& job : m_jobs) job->Cancel();
        for (const auto& [index, job] : m_early) job->Cancel();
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

    // Posts `job`; false, with the queue given up, when no worker can be started (the main
    // thread then converts the documents itself).
    bool Post(const std::shared_ptr<DocumentJob>& job, uint32_t priority) {
        try {
            mp_queue->PostTask(job, priority);
            return true;
        } catch (const std::exception&) {
            mp_queue = nullptr;
            return false;
        }
    }

    // Begins the `count` largest documents of kLargeDocument or more, the largest first.
    void PostLargeDocuments(size_t count) {
        std::vector<std::pair<uintmax_t, size_t>> large;
        for (size_t i = 0; i < m_documents.size(); ++i) {
            std::error_code error;
            const uintmax_t size = std::filesystem::file_size(m_documents[i]->text, error);
            if (!error && size >= kLargeDocument) large.emplace_back(size, i);
        }
        std::sort(large.begin(), large.end(), std::greater<>());
        if (large.size() > count) large.resize(count);
        for (const auto& [size, index] : large) {
            auto job = std::make_shared<DocumentJob>(*m_documents[index], m_opts);
            if (!Post(job, kEarlyPriority)) return;
            m_early.emplace(index, std::move(job));
        }
    }

    void PostAhead() {
        while (m_next < m_documents.size() && m_jobs.size() < m_max_ahead) {
            const auto early = m_early.find(m_next);
            if (early != m_early.end()) {
                m_jobs.push_back(std::move(early->second));
                m_early.erase(early);
            } else {
                if (!mp_queue) return;
                auto job = std::make_shared<DocumentJob>(*m_documents[m_next], m_opts);
                if (!Post(job, PriorityInTurn(m_next))) return;
                m_jobs.push_back(std::move(job));
            }
            ++m_next;
        }
    }

    AppOptions& m_opts;
    std::vector<const RecordedOutput::Event*> m_documents;
    size_t m_next = 0; // the first document not yet given a job in turn
    size_t m_max_ahead = kMinAhead;
    std::deque<std::shared_ptr<DocumentJob>> m_jobs;
    // Jobs begun with the run, by document index, until their document's turn comes.
    std::map<size_t, std::shared_ptr<DocumentJob>> m_early;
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
