#pragma once

#include <cstddef>
#include <memory>

#include "Filters/StreamDecoder.h"

namespace plx::Filters {

// Decodes "ASCIIHexDecode" data: pairs of hexadecimal digits, white space skipped, ">"
// ending the data. Tolerant: it never raises; any character that is not a digit ends the
// data, and a lone last digit is completed with 0.
class ASCIIHexDecode : public StreamDecoder {
public:
    static constexpr size_t kBufferSize = 256;

    explicit ASCIIHexDecode(std::unique_ptr<Filter> attached);

    const char* GetName() const override { return "ASCIIHexDecode"; }

protected:
    size_t Process() override;

private:
    // The value of the next character that is not white space (0 to 16), or -1 for one
    // that ends the data.
    int NextDigit();

    bool m_end = false;
};

} // namespace plx::Filters
