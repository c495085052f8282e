#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Filters/Filter.h"

namespace plx::Filters {

// The base of every concrete filter: a window over one buffer, which the filter either
// allocates and owns or borrows from its creator.
//
// Invariant: mp_buf_begin <= mp_pos <= mp_pos + m_left <= mp_buf_end; the window is
// [mp_pos, mp_pos + m_left). An input filter starts with an empty window, so the first
// Begin()/Size() runs Process(); an output filter starts with the whole buffer as room.
//
// An input filter built over an attached filter (a decoder) delivers at most the decoded-
// size limit in force when it was built (DecodeLimit.h): the refill that would pass it
// raises "Decoded data exceeds the limit of N bytes". Every decoder of a chain counts for
// itself, so whatever reads a stream stops there, however deeply its filters nest.
class BufFilter : public Filter {
public:
    // Takes `attached` over (may be null). With `external_buf` null the filter allocates
    // and owns a buffer of `buf_size` bytes, zero-filled unless `zero_fill` is false (for
    // decoders whose Process writes every byte it delivers); otherwise it borrows that
    // buffer, which must outlive the filter.
    BufFilter(std::unique_ptr<Filter> attached, size_t buf_size, bool is_input,
              uint8_t* external_buf = nullptr, bool zero_fill = true);
    ~BufFilter() override;

    uint8_t* Begin() override;
    size_t Size() override;
    void Consume(size_t n) override;
    uint64_t Count() const override;
    uint64_t SetCount(uint64_t n) override;
    bool IsInputFilter() const override;

    // Sets the count to 0 and restarts the window: an output filter gets the whole
    // buffer as room (unsent bytes are discarded), an input filter an empty window.
    // Sources call it after every change of their reading place.
    virtual void ResetBuffer();

protected:
    // Limits the rest of an input to `n` bytes, of which the unread bytes of the window come
    // first (the window is cut when it holds more); returns how many may follow the window.
    uint64_t BoundWindow(uint64_t n);
    // Points the buffer at a new block (for sources whose window moves between their own
    // buffer and foreign memory); does not touch the window fields.
    void SetBufferRange(uint8_t* begin, size_t size);
    // The buffer this filter allocated, or null when it borrows one.
    uint8_t* OwnBuffer() const { return m_own_buf.get(); }
    // Replaces the owned buffer (the old one is freed); does not touch the window fields.
    void AdoptOwnBuffer(std::unique_ptr<uint8_t[]> buf, size_t size);

    bool m_is_input;
    uint64_t m_max_output = UINT64_MAX;
    uint8_t* mp_buf_begin;
    uint8_t* mp_buf_end;
    size_t m_buf_size;
    uint8_t* mp_pos;
    size_t m_left;
    uint64_t m_count = 0;

private:
    // Process() for an empty window, within the output limit.
    void Refill();

    std::unique_ptr<uint8_t[]> m_own_buf;
};

} // namespace plx::Filters
