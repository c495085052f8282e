#include "Filters/Filter.h"

#include "Common/Exception.h"
#include "Common/UString.h"

namespace plx::Filters {

Filter::~Filter() = default;

void Filter::AttachFilter(std::unique_ptr<Filter> filter) {
    if (filter.get() == mp_attached.get()) {
        // Re-attaching the filter we already own: keep it, and do not let the caller's
        // second holder delete it.
        (void)filter.release();
        return;
    }
    mp_attached = std::move(filter);
}

std::unique_ptr<Filter> Filter::ReleaseAttachedFilter() {
    return std::move(mp_attached);
}

Filter* Filter::GetAttachedFilter() const {
    return mp_attached.get();
}

Filter* Filter::GetSourceFilter() {
    Filter* f = this;
    while (Filter* next = f->GetAttachedFilter()) f = next;
    return f;
}

const char* Filter::GetDecodeName() const {
    return GetName();
}

void Filter::SetStreamLength(uint64_t) {}

bool Filter::EndedOnDamage() const {
    return false;
}

bool Filter::CanSeek() const {
    return false;
}

void Filter::Seek(int64_t, SeekOrigin) {
    PLX_RAISE("Seek is not supported by this filter");
}

int64_t Filter::Tell() {
    PLX_RAISE("Tell is not supported by this filter");
}

std::unique_ptr<Filter> Filter::CreateInputIterator() {
    PLX_RAISE("CreateInputIterator() is not supported by this filter");
}

const UString& Filter::GetFilePath() const {
    // Never destroyed, so filters may answer it while static objects are torn down.
    static const UString* const s_empty_path = new UString();
    return *s_empty_path;
}

} // namespace plx::Filters
