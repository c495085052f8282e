#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Filters/StreamDecoder.h"

namespace plx::Filters {

// Decodes "RunLengthDecode" data: a length byte L below 128 is followed by L + 1 literal
// bytes, one above 128 by a byte repeated 257 - L times; 128 ends the data. Tolerant: it
// never raises; input that ends inside a run ends the data after the bytes decoded.
class RunLengthDecode : public StreamDecoder {
public:
    static constexpr size_t kBufferSize = 256;

    explicit RunLengthDecode(std::unique_ptr<Filter> attached);

    const char* GetName() const override { return "RunLengthDecode"; }

protected:
    size_t Process() override;

private:
    uint8_t m_repeat_byte = 0;
    uint32_t m_run_left = 0;
    bool m_repeating = false;
    bool m_end = false;
};

} // namespace plx::Filters
