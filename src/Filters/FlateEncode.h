#pragma once

#include <cstddef>
#include <memory>

#include "Filters/BufFilter.h"

struct z_stream_s;

namespace plx::Filters {

// Encodes "FlateDecode" data: an output filter that deflates (zlib format, default level,
// window 15, memory level 8) every 256 bytes written straight into the attached filter's
// window.
//
// Flush completes the compressed stream, trailer included, exactly once and flushes the
// attached filter; nothing may be written afterwards. Destroying the encoder without
// Flush leaves the compressed data incomplete. Raises "The attached stream is corrupt"
// when the chain below gives no room and "Error encoding a Flate stream" when deflate
// fails.
class FlateEncode : public BufFilter {
public:
    static constexpr size_t kBufferSize = 256;

    explicit FlateEncode(std::unique_ptr<Filter> attached);
    ~FlateEncode() override;

    const char* GetName() const override { return "FlateEncode"; }
    const char* GetDecodeName() const override { return "FlateDecode"; }
    void Flush() override;
    void SetStreamLength(uint64_t) override {}

protected:
    size_t Process() override;

private:
    // Runs deflate once with `flush` into the attached filter's room and consumes what it
    // wrote; sets `no_room` (and runs nothing) when the chain below gives no room.
    int DeflateStep(int flush, bool* no_room);

    std::unique_ptr<z_stream_s> mp_zs;
    bool m_finished = false;
};

} // namespace plx::Filters
