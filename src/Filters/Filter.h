#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plx {
class UString;
}

namespace plx::Filters {

// The byte stream of the whole library. Every source (file, memory block, mapped file),
// every decoder and encoder, and every sink is a Filter. Filters form a chain: each may
// own one attached filter below it, which it reads from (decoder) or writes into
// (encoder); deleting a filter deletes the rest of its chain.
//
// Bytes are handed over through a window of the filter's own buffer, never copied through
// a call. A reader asks Size() (0 = end of data), then Begin(), reads in place and calls
// Consume(n) with the bytes it used; the unused rest of the window is delivered again by
// the next Begin(). A writer does the same with free room: it writes at Begin() and
// Consume(n) records the bytes written; Size() 0 means the chain takes nothing more.
// When the window is used up, the filter refills (input) or drains (output) it through
// Process(). Call Flush() before destroying the last filter of an output chain:
// destruction never writes what is still in a window.
//
// A chain is used by one thread at a time; ThreadSafeFilter shares a source between
// threads.
class Filter {
public:
    enum SeekOrigin : int32_t { e_begin = 0, e_current = 1, e_end = 2 };

    Filter() = default;
    explicit Filter(std::unique_ptr<Filter> attached) : mp_attached(std::move(attached)) {}
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;
    virtual ~Filter();

    // Takes `filter` over (the holder is left empty) and deletes the filter attached
    // before, unless it is the same object. Filters that read (write) their attached
    // filter through an inner FilterReader (FilterWriter) override this to re-seat it.
    virtual void AttachFilter(std::unique_ptr<Filter> filter);
    // Hands the attached filter back to the caller; none is attached afterwards.
    virtual std::unique_ptr<Filter> ReleaseAttachedFilter();
    // The attached filter, or null; ownership stays with this filter.
    virtual Filter* GetAttachedFilter() const;
    // The bottom of the chain (this filter when nothing is attached).
    virtual Filter* GetSourceFilter();

    // The filter's name ("FlateDecode", "MemoryFilter", ...), a static text.
    virtual const char* GetName() const = 0;
    // The name of the filter that undoes this one; GetName() unless overridden.
    virtual const char* GetDecodeName() const;

    // The window: current position and number of bytes (input: unread, output: free
    // room), after a refill when the window is empty. Size() 0 is the end of the data.
    virtual uint8_t* Begin() = 0;
    virtual size_t Size() = 0;
    // Marks n bytes of the window as used (n <= Size()).
    virtual void Consume(size_t n) = 0;
    // Bytes consumed since construction or the last reset.
    virtual uint64_t Count() const = 0;
    // Sets the count; returns the previous one.
    virtual uint64_t SetCount(uint64_t n) = 0;
    // Limits the bytes the filter delivers from now on; ignored unless overridden.
    virtual void SetStreamLength(uint64_t n);
    // True once the data has ended on bytes this decoder cannot decode, rather than at its
    // end: what came before them was delivered, what followed is lost. False unless
    // overridden.
    virtual bool EndedOnDamage() const;
    // Output: pushes held bytes down the chain and flushes it. Decoder: gives the unused
    // part of its borrowed input window back to the attached filter.
    virtual void Flush() = 0;
    virtual bool IsInputFilter() const = 0;

    // Seek, Tell and CreateInputIterator work only when CanSeek(); otherwise they raise
    // "Seek is not supported by this filter" and the like.
    virtual bool CanSeek() const;
    virtual void Seek(int64_t offset, SeekOrigin origin);
    // Offset of the next byte to read or write, from the first byte of the data.
    virtual int64_t Tell();
    // A new, independent input over the same data with its own window and place.
    virtual std::unique_ptr<Filter> CreateInputIterator();

    // The path of the file under the chain; one shared empty string (alive for the whole
    // process) unless the source has a path. Valid as long as the filter.
    virtual const UString& GetFilePath() const;

protected:
    // Refill (input) or drain (output) step; called only when the window is empty.
    // Input: fill the buffer from its first byte and return the count, 0 at the end of
    // the data (and again on every later call, without side effects). Output: send the
    // bytes from the buffer begin up to the position down the chain and return the free
    // room from the buffer begin; 0 only when the chain takes nothing more.
    virtual size_t Process() = 0;

private:
    std::unique_ptr<Filter> mp_attached;
};

} // namespace plx::Filters
