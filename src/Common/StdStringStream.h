#pragma once

#include <string>
#include <utility>

#include "Common/iBufferStream.h"

namespace plx {

// A string stream whose content is a standard string (owned). Failures of the string's
// allocator propagate as its standard exceptions.
class StdStringStream final : public iStringStream {
public:
    StdStringStream() = default;

    std::span<char> Extend(size_t n) override;
    void Shrink(size_t n) override;
    std::span<char> GetBuffer() override;
    void Clear() override;
    std::span<char> Reserve(size_t n) override;

    const std::string& Str() const { return m_str; }
    std::string TakeStr() { return std::move(m_str); }

private:
    std::string m_str;
};

} // namespace plx
