#include "SDF/IssueRecorder.h"

#include "SDF/Objects/Obj.h"

namespace plx::SDF {

void IssueRecorder::AddIssue(int32_t code) {
    m_issues[code].seen = true;
}

void IssueRecorder::AddObjIssue(int32_t code, const Obj* obj) {
    Issue& issue = m_issues[code];
    // GetObjNum of a free-standing object raises, and recording must not.
    if (obj && (obj->IsIndirect() || obj->GetOwner()) && issue.objects.size() < kObjLimit)
        issue.objects.insert(obj->GetObjNum());
    issue.seen = true;
}

} // namespace plx::SDF
