#include "Filters/FlateDecode.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <utility>

namespace plx::Filters {

FlateDecode::FlateDecode(std::unique_ptr<Filter> attached, int /*unused*/, bool raw)
    : BufFilter(std::move(attached), kBufferSize, true, nullptr, false),
      mp_zs(std::make_unique<z_stream>()) {
    // A failed set-up makes every inflate call fail, which ends the data at once.
    if (inflateInit2(mp_zs.get(), raw ? -MAX_WBITS : MAX_WBITS) == Z_OK && !raw) {
        // The Adler-32 trailer is not computed: a mismatch could only end the data after
        // every byte had been delivered, which any stop of inflate does anyway.
        inflateValidate(mp_zs.get(), 0);
    }
}

FlateDecode::~FlateDecode() {
    inflateEnd(mp_zs.get());
}

size_t FlateDecode::Process() {
    if (m_finished) return 0;
    z_stream& zs = *mp_zs;
    zs.next_out = mp_buf_begin;
    zs.avail_out = static_cast<uInt>(m_buf_size);
    Filter* src = GetAttachedFilter();
    for (;;) {
        const size_t avail = src->Size();
        if (avail == 0) {
            zs.next_in = nullptr;
            zs.avail_in = 0;
            inflate(&zs, Z_FINISH);
            // Output still held inside inflate when the room ran out is fetched by the
            // next call; otherwise nothing more can come from an ended source.
            if (zs.avail_out != 0) m_finished = true;
            return m_buf_size - zs.avail_out;
        }
        zs.next_in = src->Begin();
        const uInt offered = static_cast<uInt>(std::min<size_t>(avail, UINT_MAX));
        zs.avail_in = offered;
        const uInt room = zs.avail_out;
        // Asked to finish, inflate keeps no copy of its output for later calls when the
        // stream ends within this one, as most streams do (the whole source in one window,
        // the output within the room); otherwise it answers Z_BUF_ERROR, having kept the
        // copy, and goes on as usual at the next call.
        int rc = inflate(&zs, Z_FINISH);
        if (rc == Z_BUF_ERROR && (zs.avail_in != offered || zs.avail_out != room)) rc = Z_OK;
        src->Consume(offered - zs.avail_in);
        if (rc != Z_OK) {
            m_finished = true;
            m_damaged = rc != Z_STREAM_END;
            return m_buf_size - zs.avail_out;
        }
        if (zs.avail_out == 0) return m_buf_size;
    }
}

} // namespace plx::Filters
