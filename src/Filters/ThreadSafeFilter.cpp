/*
 * Serves reads of one shared input through views that each keep a small copy of its bytes and
 * their own place. Process refills the copy under the shared mutex, starting at m_position, and
 * Consume moves that place on as bytes are used. Seek and Tell work on the view's place alone, so
 * they need no lock.
 */
#include "Filters/ThreadSafeFilter.h"

#include <algorithm>
#include <cstring>

#include "Common/Exception.h"
#include "Filters/FilterReader.h"
#include "Filters/SeekPlace.h"

namespace plx::Filters {

namespace {
constexpr size_t kViewBufferSize = 1024;
}

ThreadSafeFilter::ThreadSafeFilter(std::unique_ptr<Filter> base)
    : BufFilter(nullptr, kViewBufferSize, true), m_base_filter(std::move(base)),
      m_base_mutex(std::make_shared<std::mutex>()) {
    PLX_VERIFY_AS(m_base_filter && m_base_filter->CanSeek() && m_base_filter->IsInputFilter(),
                  "m_base_filter->CanSeek() && m_base_filter->IsInputFilter()",
                  "Provided filter is not a seekable input filter");
    // Built once and stored, since GetName hands out a pointer into it.
    m_name = std::string("ThreadSafeFilter: ") + m_base_filter->GetName();
    // No lock is needed here: no other view exists yet.
    m_base_filter->Seek(0, e_end);
    m_base_size = static_cast<uint64_t>(m_base_filter->Tell());
    m_base_filter->Seek(0, e_begin);
}

// Only the base, its lock, its size and the name carry over; the copy starts unbounded, with an
// empty buffer.
ThreadSafeFilter::ThreadSafeFilter(const ThreadSafeFilter& other)
    : BufFilter(nullptr, kViewBufferSize, true), m_base_filter(other.m_base_filter),
      m_base_mutex(other.m_base_mutex), m_base_size(other.m_base_size), m_name(other.m_name) {}

ThreadSafeFilter::~ThreadSafeFilter() = default;

const char* ThreadSafeFilter::GetName() const {
    return m_name.c_str();
}

const UString& ThreadSafeFilter::GetFilePath() const {
    return m_base_filter->GetFilePath();
}

void ThreadSafeFilter::Consume(size_t n) {
    BufFilter::Consume(n);
    m_position += n;
}

void ThreadSafeFilter::SetStreamLength(uint64_t n) {
    m_stream_length = BoundWindow(n);
}

void ThreadSafeFilter::Flush() {}

bool ThreadSafeFilter::CanSeek() const {
    return true;
}

void ThreadSafeFilter::Seek(int64_t offset, SeekOrigin origin) {
    // An unknown origin leaves the place where it is.
    const SeekPlace place = FindSeekPlace(offset, origin, m_position, m_base_size);
    const uint64_t target = place.known_origin ? place.target : m_position;
    // A target equal to the size is allowed: it stands at the end of the data.
    PLX_VERIFY_AS(!place.before_start && target <= m_base_size,
                  "tmp_offset >= 0 && size_t(tmp_offset) <= m_base_size", "File seek failed");
    m_position = target;
    // Forgetting the copy makes the next Process read again from the new place.
    m_served = m_held = 0;
    ResetBuffer();
}

int64_t ThreadSafeFilter::Tell() {
    return static_cast<int64_t>(m_position);
}

std::unique_ptr<Filter> ThreadSafeFilter::CreateInputIterator() {
    return std::unique_ptr<Filter>(new ThreadSafeFilter(*this));
}

uint64_t ThreadSafeFilter::GetBaseSize() const {
    return m_base_size;
}

size_t ThreadSafeFilter::Process() {
    if (m_stream_length == 0) return 0;
    if (m_served == m_held) {
        // With 300 bytes left under the bound, 300 are asked for, not a full buffer.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(m_stream_length, m_buf_size));
        std::lock_guard<std::mutex> lock(*m_base_mutex);
        // Another view may have left the base anywhere, so the seek and the read share one lock.
        m_base_filter->Seek(static_cast<int64_t>(m_position), e_begin);
        FilterReader reader(m_base_filter.get());
        m_held = reader.Read(mp_buf_begin, want);
        // The reader's window belongs to the base, so it goes back while the lock is still held.
        reader.ReturnWindow();
        m_served = 0;
    } else if (m_served) {
        // The window always starts at the buffer's first byte.
        std::memmove(mp_buf_begin, mp_buf_begin + m_served, m_held - m_served);
        m_held -= m_served;
        m_served = 0;
    }
    const size_t window =
        static_cast<size_t>(std::min<uint64_t>(m_held - m_served, m_stream_length));
    // The bound is charged when a window is handed out, not when its bytes are consumed.
    m_stream_length -= window;
    m_served += window;
    return window;
}

} // namespace plx::Filters
