#pragma once

#include <cstdint>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "SDF/QueuedVisitor.h"

namespace plx::SDF {

class DocImpl;
class Indirect;

namespace lindetail {

struct LinInfo;
class ObjStates;

// The shared-object walk of a linearized save, done by the constructor over every page in
// order. An object that exactly one page (other than the first) reaches belongs to that
// page; one that two or more pages reach is shared: it is marked, appended to the working
// data's shared list in the order it became shared, and listed in the record of every
// page that reaches it. With object streams too only what pages share is shared, so that
// the hint tables describe the pages as a reader finds them. Objects of the first-page section (`first_page_objs`) are listed in the
// records of the pages that reach them too. Each page's thumbnail is made self-contained
// first (ThumbVisitor).
//
// Runs of consecutive pages whose own sets share most of a large set (more than
// kRunThreshold objects) keep that set once, as a common set the records point at.
//
// Everything is borrowed for the constructor's duration; the results are in `info`.
class SharedObjects : public QueuedVisitor {
public:
    static constexpr size_t kRunThreshold = 1000;

    SharedObjects(const std::vector<Indirect*>& pages, uint32_t counter, DocImpl& doc,
                  LinInfo& info, ObjStates& states,
                  const std::unordered_set<Indirect*>& first_page_objs,
                  std::unordered_set<Indirect*>& one_page_objs);

    void VisitIndirect(Indirect& obj) override;

private:
    // Walks one page into its record; false for a page that is no dictionary.
    bool WalkPage(Indirect& page);
    // Continues, ends or starts a run with the page of record `current`, whose own set is
    // complete.
    void UpdateRuns(size_t current);
    // Puts the elements of `common` back into the own sets of the run's records from
    // `first`, `length` of them, and drops their pointers.
    void DissolveRun(size_t first, size_t length, const std::set<Indirect*>& common);

    LinInfo& m_info;
    ObjStates& m_states;
    const std::unordered_set<Indirect*>& m_first_page_objs;
    uint32_t m_counter;
    std::unordered_set<Indirect*> m_shared_set;
    // The page that first reached an object still seen from one page only.
    std::unordered_map<Indirect*, size_t> m_first_seen;
    size_t m_current = 0;
    // The run in progress and the best run so far: length and first record.
    size_t m_run_length = 0;
    size_t m_run_first = 0;
    size_t m_best_length = 0;
    size_t m_best_first = 0;
};

} // namespace lindetail

} // namespace plx::SDF
