#include "Filters/FilterRWBase.h"

#include "Filters/Filter.h"

namespace plx::Filters {

size_t FilterRWBase::NextWindow() {
    if (mp_cur) {
        mp_filter->Consume(static_cast<size_t>(mp_cur - mp_start));
        mp_start = mp_cur = mp_end;
    }
    // Size first: it may run the filter's Process, which moves the window.
    size_t size = mp_filter->Size();
    mp_start = mp_cur = mp_filter->Begin();
    mp_end = mp_start + size;
    return size;
}

void FilterRWBase::ReturnWindow() {
    if (mp_cur && mp_filter) mp_filter->Consume(static_cast<size_t>(mp_cur - mp_start));
    mp_cur = mp_start = mp_end = nullptr;
}

} // namespace plx::Filters
