/*
 * Keeps the inner reader on the same filter that the base class owns, through attaching, release
 * and flushing.
 */
#include "Filters/StreamDecoder.h"

#include <utility>

namespace plx::Filters {

StreamDecoder::StreamDecoder(std::unique_ptr<Filter> attached, size_t buf_size)
    : BufFilter(std::move(attached), buf_size, true), m_reader(GetAttachedFilter()) {}

void StreamDecoder::AttachFilter(std::unique_ptr<Filter> filter) {
    // Taken before the move below, which leaves `filter` null.
    m_reader.SetFilter(filter.get());
    BufFilter::AttachFilter(std::move(filter));
}

std::unique_ptr<Filter> StreamDecoder::ReleaseAttachedFilter() {
    m_reader.ReturnWindow();
    m_reader.SetFilter(nullptr);
    return BufFilter::ReleaseAttachedFilter();
}

void StreamDecoder::Flush() {
    m_reader.Flush();
}

} // namespace plx::Filters
