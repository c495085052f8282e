#pragma once

#include <cstdint>

namespace plx::Platform {

// Where the JPEG 2000 kit takes compressed data from. Read copies up to n bytes into dst and
// returns how many it copied, fewer only at the end of the data; it may raise the library's
// exception, which the kit passes on unchanged.
class JP2Source {
public:
    virtual ~JP2Source() = default;
    virtual uint64_t Read(uint8_t* dst, uint64_t n) = 0;
};

} // namespace plx::Platform
