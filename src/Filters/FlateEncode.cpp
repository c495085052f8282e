/*
 * Compresses each filled buffer straight into the attached filter's window. Process feeds the
 * buffered input to deflate, Flush feeds the remainder and then closes the stream, and both get
 * their output room through DeflateStep. Once m_finished is set, a second Flush does nothing and
 * Process returns 0.
 */
#include "Filters/FlateEncode.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "Common/Exception.h"

namespace plx::Filters {

FlateEncode::FlateEncode(std::unique_ptr<Filter> attached)
    : BufFilter(std::move(attached), kBufferSize, false), mp_zs(std::make_unique<z_stream>()) {
    // A failed set-up makes the first deflate call fail, which raises there.
    deflateInit2(mp_zs.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
}

FlateEncode::~FlateEncode() {
    deflateEnd(mp_zs.get());
}

int FlateEncode::DeflateStep(int flush, bool* no_room) {
    z_stream& zs = *mp_zs;
    Filter* dst = GetAttachedFilter();
    const size_t room = dst ? dst->Size() : 0;
    *no_room = room == 0;
    // Callers test no_room before the result, so this code is not taken for a deflate failure.
    if (*no_room) return Z_BUF_ERROR;
    const uInt offered = static_cast<uInt>(std::min<size_t>(room, UINT_MAX));
    // Begin is asked after Size, since Size may drain the window and move it.
    zs.next_out = dst->Begin();
    zs.avail_out = offered;
    const int rc = deflate(&zs, flush);
    dst->Consume(offered - zs.avail_out);
    return rc;
}

size_t FlateEncode::Process() {
    if (m_finished) return 0;
    if (mp_pos == mp_buf_begin) return m_buf_size;
    mp_zs->next_in = mp_buf_begin;
    mp_zs->avail_in = static_cast<uInt>(mp_pos - mp_buf_begin);
    bool no_room;
    // deflate stops early when the room fills, so one buffer may need several windows.
    while (mp_zs->avail_in != 0) {
        const int rc = DeflateStep(Z_NO_FLUSH, &no_room);
        PLX_VERIFY_AS(!no_room, "avail_out != 0", "The attached stream is corrupt");
        if (rc != Z_OK) PLX_RAISE("Error encoding a Flate stream");
    }
    return m_buf_size;
}

void FlateEncode::Flush() {
    if (m_finished) return;
    Process();
    // The stream is complete: the window offers no more room.
    mp_pos = mp_buf_begin;
    m_left = 0;
    mp_zs->next_in = nullptr;
    mp_zs->avail_in = 0;
    bool no_room;
    int result;
    // Z_OK means deflate still holds output and needs another window; Z_STREAM_END means the
    // trailer is out too.
    do {
        result = DeflateStep(Z_FINISH, &no_room);
        PLX_VERIFY_AS(!no_room, "avail_out != 0", "The attached stream is corrupt");
    } while (result == Z_OK);
    PLX_VERIFY_AS(result == Z_STREAM_END, "result == Z_STREAM_END",
                  "Error encoding a Flate stream");
    m_finished = true;
    GetAttachedFilter()->Flush();
}

} // namespace plx::Filters
