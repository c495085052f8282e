#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "SDF/IssueCodes.h"

namespace plx::SDF {

class Obj;

// A document's record of problems met while reading that did not stop the reading:
// integer issue codes (IssueCodes.h names them), each with up to kObjLimit object numbers that show it. Sites
// record only when the document's issue level asks for it. Recording never raises (short
// of memory exhaustion); the record only grows.
class IssueRecorder {
public:
    static constexpr uint64_t kObjLimit = 10;

    struct Issue {
        std::set<uint32_t> objects; // numbers of objects that show the issue, ascending
        bool seen = false;
    };

    void AddIssue(int32_t code);
    // Adds the number of `obj` (an Indirect, or a direct object inside one) while the
    // code holds fewer than kObjLimit numbers. An object outside any indirect object has
    // no number and is left out.
    void AddObjIssue(int32_t code, const Obj* obj);

    bool HasIssue(int32_t code) const { return m_issues.count(code) != 0; }
    const std::map<int32_t, Issue>& GetIssues() const { return m_issues; }

private:
    std::map<int32_t, Issue> m_issues;
};

} // namespace plx::SDF
