#pragma once

#include <cstddef>
#include <span>

namespace plx {

// A byte buffer being built. Windows returned by Extend, Reserve and GetBuffer point into
// the stream's own storage and stay valid until the next call that changes its size.
// Streams are never deleted through this interface, hence the protected destructor.
class iBufferStream {
public:
    // Grows the content by `n` zero bytes and returns the window {old end, n} over them.
    virtual std::span<char> Extend(size_t n) = 0;
    // Drops the last min(size, n) bytes.
    virtual void Shrink(size_t n) = 0;
    // The whole content.
    virtual std::span<char> GetBuffer() = 0;
    // Empties the content.
    virtual void Clear() = 0;

protected:
    iBufferStream() = default;
    ~iBufferStream() = default;
};

// A string being built; Reserve grows the content exactly like Extend.
class iStringStream : public iBufferStream {
public:
    virtual std::span<char> Reserve(size_t n) = 0;

protected:
    iStringStream() = default;
    ~iStringStream() = default;
};

} // namespace plx
