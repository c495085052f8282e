#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "Filters/BufFilter.h"

namespace plx::Filters {

// One view of a seekable input (the base) shared between threads. Every view and its
// copies (CreateInputIterator) have their own place; each refill takes the base's lock,
// seeks the base to the view's place and copies at most 1024 bytes out of it, so views
// may be read from different threads at once. One view is used by one thread at a time.
// The base and its lock are shared by the views and deleted with the last of them.
class ThreadSafeFilter : public BufFilter {
public:
    // Takes `base` over. Raises "Provided filter is not a seekable input filter" when it
    // cannot seek or is not an input.
    explicit ThreadSafeFilter(std::unique_ptr<Filter> base);
    ~ThreadSafeFilter() override;

    const char* GetName() const override;
    // The base's path.
    const UString& GetFilePath() const override;
    void Consume(size_t n) override;
    // Bounds the bytes this view delivers from now on, the current window included.
    void SetStreamLength(uint64_t n) override;
    void Flush() override;
    bool CanSeek() const override;
    // Raises "File seek failed" for a target outside [0, GetBaseSize()].
    void Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Tell() override;
    // A new view at offset 0 sharing the base; never raises.
    std::unique_ptr<Filter> CreateInputIterator() override;

    // The base's size, measured when the first view was built.
    virtual uint64_t GetBaseSize() const;

protected:
    size_t Process() override;

private:
    ThreadSafeFilter(const ThreadSafeFilter& other);

    std::shared_ptr<Filter> m_base_filter;
    std::shared_ptr<std::mutex> m_base_mutex;
    uint64_t m_position = 0;
    uint64_t m_base_size = 0;
    uint64_t m_stream_length = UINT64_MAX;
    std::string m_name;
    size_t m_served = 0; // bytes of the last copy handed out as windows
    size_t m_held = 0;   // bytes of the last copy
};

} // namespace plx::Filters
