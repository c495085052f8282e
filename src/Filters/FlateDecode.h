#pragma once

#include <cstddef>
#include <memory>

#include "Filters/BufFilter.h"

struct z_stream_s;

namespace plx::Filters {

// Decodes "FlateDecode" data (zlib or bare deflate) by inflating straight from the
// attached filter's window into its own buffer. The buffer is larger than inflate's 32 KB
// history: with smaller refills inflate copies every byte it produces once more into its
// own window, which costs a fifth of the decoding time.
//
// The decoder is lenient: any stop of inflate, clean or not (end of stream, damaged data,
// a cut source), ends the data after the bytes already produced; it raises nothing of its
// own, and tells damaged data by EndedOnDamage. Bytes of the source after the end of the
// deflate stream are left unread.
class FlateDecode : public BufFilter {
public:
    static constexpr size_t kBufferSize = 65536;

    // `raw` true reads bare deflate data (no zlib header or Adler-32 trailer). The middle
    // parameter is not used.
    explicit FlateDecode(std::unique_ptr<Filter> attached, int unused = 0, bool raw = false);
    ~FlateDecode() override;

    const char* GetName() const override { return "FlateDecode"; }
    // Inflate takes whole windows of the source, so there is nothing to give back.
    void Flush() override {}
    void SetStreamLength(uint64_t) override {}
    bool EndedOnDamage() const override { return m_damaged; }

protected:
    size_t Process() override;

private:
    std::unique_ptr<z_stream_s> mp_zs;
    bool m_finished = false;
    bool m_damaged = false;
};

} // namespace plx::Filters
