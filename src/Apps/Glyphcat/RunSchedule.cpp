#include "Apps/Glyphcat/RunSchedule.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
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

// Documents of this size or more, the largest first, are begun before the others (by half
// the workers at most): those take seconds where most take milliseconds, and a long
// document begun late would end the run alone.
constexpr uintmax_t kLargeDocument = uintmax_t(1) << 20;

// Output files have these extensions: a walk for them might meet the files the run writes.
bool WalkMayMeetOutputs(const AppOptions& opts) {
    return opts.m_extension == ".txt" || opts.m_extension == ".xml";
}

class Schedule;

// One document of the run: converted ahead by a worker, its output recorded, or converted
// in its turn by the main thread. Its fields are guarded by the schedule's lock.
struct DocumentJob final : RecordedOutput::Gate {
    enum State : uint8_t {
        e_waiting,    // no one has begun it
        e_converting, // a worker converts it
        e_converted,  // a worker has converted it
        e_direct,     // the main thread converts it in its turn, unrecorded
    };

    DocumentJob(Schedule& schedule, const RecordedOutput::Event& step)
        : path(step.text), folder(step.folder), record(this), mr_schedule(schedule) {}

    bool Admit(size_t bytes) override;
    void Added() override;

    const std::string path;
    const std::string folder;
    RecordedOutput record;
    State state = e_waiting;
    std::atomic<bool> in_turn{false}; // its output is played back as it comes
    bool dropped = false;             // its record no longer counts: it goes unplayed
    std::string pass;                 // the password its conversion began with
    size_t admitted = 0;              // the bytes of its events counted in the bound

private:
    Schedule& mr_schedule;
};

// The documents of a run in their order: workers of the task queue convert them ahead,
// whatever their size, while the main thread plays back each in its turn. Shared with the
// worker tasks, which may outlive the main thread's use of it.
class Schedule : public std::enable_shared_from_this<Schedule> {
public:
    Schedule(const RecordedOutput& steps, AppOptions& opts, size_t max_waiting_bytes)
        : mr_opts(opts), m_max_waiting_bytes(max_waiting_bytes) {
        m_settings.CopySettings(opts);
        for (const RecordedOutput::Event& e : steps.GetEvents())
            if (e.kind == RecordedOutput::e_document)
                m_jobs.push_back(std::make_unique<DocumentJob>(*this, e));
    }
    Schedule(const Schedule&) = delete;
    Schedule& operator=(const Schedule&) = delete;

    // Posts one worker task a worker of the task queue, unless the run has one document
    // only; without workers the main thread converts every document itself.
    void Start() {
        // One document gains nothing from a worker.
        if (m_jobs.size() < 2) return;
        plx::TaskQueueImpl* queue = plx::Quillo::GetTaskQueueManager();
        if (!queue) return;
        const size_t workers = queue->GetWorkerSlotCount();
        OrderClaims(std::max<size_t>(1, workers / 2));
        for (size_t i = 0; i < workers; ++i) {
            try {
                queue->PostTask(std::make_shared<Worker>(shared_from_this()), 0);
            } catch (const std::exception&) {
                break; // the documents no worker takes are converted in their turn
            }
        }
    }

    // Ends the workers' part: what no one has begun is not begun, and a conversion under
    // way ends at its next event; returns once no worker converts any more.
    void Finish() {
        std::unique_lock lock(m_lock);
        m_cancelled = true;
        m_room.notify_all();
        m_changed.wait(lock, [this] { return m_active_workers == 0; });
    }

    // The next document in turn: played back as its worker records it, or converted here
    // when no worker has begun it.
    void ConvertNext() {
        DocumentJob& job = *m_jobs[m_turn++];
        std::unique_lock lock(m_lock);
        if (job.state == DocumentJob::e_waiting) {
            ConvertDirectly(job, lock);
            return;
        }
        if (job.pass != mr_opts.m_pass) {
            // Begun under a password that a prompt has changed since.
            Drop(job);
            ConvertDirectly(job, lock);
            return;
        }
        job.in_turn = true;
        m_room.notify_all(); // its worker may wait for room
        DocumentPlayback playback;
        std::vector<RecordedOutput::Event> events;
        bool played = false;
        for (;;) {
            m_changed.wait(lock, [&job] {
                return job.state == DocumentJob::e_converted ||
                       (job.record.IsSettled() && job.record.HasEvents());
            });
            const bool converted = job.state == DocumentJob::e_converted;
            if (!job.record.IsComplete()) {
                if (!played) {
                    // A password asked of the console (or memory that could not hold the
                    // record): the document is converted here, where the console answers.
                    Drop(job);
                    ConvertDirectly(job, lock);
                    return;
                }
                // Memory failed the record after a part of it was played back.
                Drop(job);
                lock.unlock();
                mr_opts.Message(e_error,
                                "Failed to convert the rest of " + job.path + ": memory ran out.");
                mr_opts.m_status = e_status_read;
                return;
            }
            Release(job, job.record.TakeEvents(events));
            lock.unlock();
            played = true;
            const bool goes_on = playback.Play(events, mr_opts);
            lock.lock();
            // A document that ended on a file it could not write is converted no further.
            if (!goes_on || (converted && !job.record.HasEvents())) break;
        }
        Drop(job);
    }

    // The worker's part: converts documents until none is left to begin.
    void Work() {
        {
            std::lock_guard lock(m_lock);
            if (m_cancelled) return;
            ++m_active_workers;
        }
        for (;;) {
            DocumentJob* job = nullptr;
            std::unique_ptr<AppOptions> opts;
            {
                std::lock_guard lock(m_lock);
                job = m_cancelled ? nullptr : Claim();
                if (job) {
                    job->state = DocumentJob::e_converting;
                    job->pass = m_settings.m_pass;
                    opts = std::make_unique<AppOptions>();
                    opts->CopySettings(m_settings);
                }
            }
            if (!job) break;
            opts->SetRecord(&job->record);
            try {
                ProcessDocument(job->path, job->folder, *opts);
            } catch (const std::exception&) {
                // Converted again in its turn, where the failure is reported.
                job->record.NoteConsoleRead();
            }
            opts.reset();
            std::lock_guard lock(m_lock);
            job->state = DocumentJob::e_converted;
            if (job->in_turn) m_changed.notify_all();
        }
        std::lock_guard lock(m_lock);
        --m_active_workers;
        m_changed.notify_all();
    }

    // Gate of a job's record (on its worker's thread): an event is kept when the bound has
    // room for it, or when its document is in turn; otherwise the worker waits.
    bool Admit(DocumentJob& job, size_t bytes) {
        std::unique_lock lock(m_lock);
        m_room.wait(lock, [&] {
            return m_cancelled || job.dropped || job.in_turn ||
                   m_waiting_bytes + bytes <= m_max_waiting_bytes;
        });
        if (m_cancelled || job.dropped) return false;
        m_waiting_bytes += bytes;
        job.admitted += bytes;
        return true;
    }

    void Added(DocumentJob& job) {
        if (!job.in_turn) return;
        std::lock_guard lock(m_lock);
        m_changed.notify_all();
    }

private:
    // A worker task: takes part in the schedule until nothing is left to begin.
    class Worker final : public plx::Task {
    public:
        explicit Worker(std::shared_ptr<Schedule> schedule) : mp_schedule(std::move(schedule)) {}
        bool Run() override {
            mp_schedule->Work();
            return false;
        }

    private:
        std::shared_ptr<Schedule> mp_schedule;
    };

    // The order in which workers begin documents: the `early` largest documents of
    // kLargeDocument or more first, then every other in the run's order.
    void OrderClaims(size_t early) {
        std::vector<std::pair<uintmax_t, size_t>> large;
        for (size_t i = 0; i < m_jobs.size(); ++i) {
            std::error_code error;
            const uintmax_t size = std::filesystem::file_size(m_jobs[i]->path, error);
            if (!error && size >= kLargeDocument) large.emplace_back(size, i);
        }
        std::sort(large.begin(), large.end(), std::greater<>());
        if (large.size() > early) large.resize(early);
        for (const auto& [size, index] : large) m_claims.push_back(index);
        for (size_t i = 0; i < m_jobs.size(); ++i) m_claims.push_back(i);
    }

    // The next document no one has begun, or null. The lock held.
    DocumentJob* Claim() {
        while (m_next_claim < m_claims.size()) {
            DocumentJob* job = m_jobs[m_claims[m_next_claim++]].get();
            if (job->state == DocumentJob::e_waiting) return job;
        }
        return nullptr;
    }

    // Converts `job` on the main thread, unrecorded. The lock held on entry and on return.
    void ConvertDirectly(DocumentJob& job, std::unique_lock<std::mutex>& lock) {
        if (job.state == DocumentJob::e_waiting) job.state = DocumentJob::e_direct;
        lock.unlock();
        ProcessDocument(job.path, job.folder, mr_opts);
        lock.lock();
        // A password typed here serves the documents begun from now on.
        m_settings.m_pass = mr_opts.m_pass;
    }

    // Gives back room in the bound. The lock held.
    void Release(DocumentJob& job, size_t bytes) {
        bytes = std::min(bytes, job.admitted);
        job.admitted -= bytes;
        m_waiting_bytes -= bytes;
        m_room.notify_all();
    }

    // The job's record counts no more: what it holds goes unplayed, and its worker, should
    // it still convert, keeps nothing more. The lock held.
    void Drop(DocumentJob& job) {
        job.dropped = true;
        Release(job, job.admitted);
    }

    AppOptions& mr_opts; // the main thread's
    const size_t m_max_waiting_bytes;
    // The settings workers convert with; the password changes when the console is asked.
    AppOptions m_settings;
    std::vector<std::unique_ptr<DocumentJob>> m_jobs;
    size_t m_turn = 0; // the main thread's only

    std::mutex m_lock;                 // guards what follows and the jobs' fields
    std::condition_variable m_changed; // a job in turn has news; a worker has left
    std::condition_variable m_room;    // room in the bound, a job in turn, the end
    std::vector<size_t> m_claims;      // job indexes in the order workers begin them
    size_t m_next_claim = 0;
    size_t m_waiting_bytes = 0;
    size_t m_active_workers = 0;
    bool m_cancelled = false;
};

bool DocumentJob::Admit(size_t bytes) {
    return mr_schedule.Admit(*this, bytes);
}

void DocumentJob::Added() {
    mr_schedule.Added(*this);
}

} // namespace

void ConvertInputs(const std::vector<std::string>& inputs, AppOptions& opts,
                   InputHandler handle_input, size_t max_waiting_bytes) {
    if (WalkMayMeetOutputs(opts)) {
        for (const std::string& input : inputs) handle_input(input, opts);
        return;
    }
    // The walk goes first and lists the documents between its own messages.
    RecordedOutput steps;
    opts.SetRecord(&steps);
    for (const std::string& input : inputs) handle_input(input, opts);
    opts.SetRecord(nullptr);
    if (!steps.IsComplete()) {
        // Memory could not hold the list: the walk goes again, converting as it goes.
        for (const std::string& input : inputs) handle_input(input, opts);
        return;
    }

    const auto schedule = std::make_shared<Schedule>(steps, opts, max_waiting_bytes);
    // The workers stop, whatever way this ends, before the options they borrow from go.
    struct Finisher {
        Schedule& schedule;
        ~Finisher() { schedule.Finish(); }
    } finisher{*schedule};
    schedule->Start();
    for (const RecordedOutput::Event& e : steps.GetEvents()) {
        if (e.kind == RecordedOutput::e_document)
            schedule->ConvertNext();
        else
            opts.Replay(e);
    }
}

} // namespace glyphcat
