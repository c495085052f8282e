/*
 * Drives libjpeg as a pull decoder. The first Process call runs Initialize, which reads the header
 * and sizes the buffer to one row; later calls decode one scanline each, and the last one finishes
 * the image. Meanwhile libjpeg asks for input through the State callbacks, which lend it the
 * attached filter's windows. Failures jump back to Guarded, and its caller then aborts the decode
 * and raises.
 */
#include "Filters/DCTDecode.h"

#include <csetjmp>
#include <cstdio>
#include <exception>

#include <jerror.h>
#include <jpeglib.h>

#include "Common/Exception.h"

namespace plx::Filters {

namespace {

// Its address also serves as a mark: SkipInputData compares against it to see that the input has
// ended.
const JOCTET kFakeEOI[2] = {0xFF, JPEG_EOI};

} // namespace

// libjpeg reports errors through a routine that must not return. It leaves libjpeg with
// longjmp back to the guarded call, since C++ exceptions must not cross libjpeg's frames;
// an exception of the attached filter is parked and rethrown on the other side.
struct DCTDecode::State {
    jpeg_decompress_struct cinfo{};
    struct ErrorManager {
        // Has to stay the first member: libjpeg keeps a pointer to pub, and the callbacks cast it
        // back to ErrorManager.
        jpeg_error_mgr pub;
        State* state;
    } err{};
    jpeg_source_mgr src{};
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
    std::exception_ptr pending;
    Filter* input = nullptr;
    size_t handed = 0; // bytes of the input's window handed to libjpeg last time
    bool created = false;

    static State& Of(j_decompress_ptr cinfo) {
        return *reinterpret_cast<ErrorManager*>(cinfo->err)->state;
    }

    static void ErrorExit(j_common_ptr cinfo) {
        State& s = *reinterpret_cast<ErrorManager*>(cinfo->err)->state;
        (*cinfo->err->format_message)(cinfo, s.message);
        std::longjmp(s.jump, 1);
    }
    static void OutputMessage(j_common_ptr) {}

    static void InitSource(j_decompress_ptr) {}

    static boolean FillInputBuffer(j_decompress_ptr cinfo) {
        State& s = Of(cinfo);
        bool failed = false;
        try {
            size_t n = 0;
            if (s.input) {
                // The previous window is consumed only now, because libjpeg was reading it in
                // place until this call.
                if (s.handed) s.input->Consume(s.handed);
                s.handed = 0;
                n = s.input->Size();
            }
            if (n == 0) {
                s.src.next_input_byte = kFakeEOI;
                s.src.bytes_in_buffer = sizeof kFakeEOI;
            } else {
                s.src.next_input_byte = s.input->Begin();
                s.src.bytes_in_buffer = n;
                s.handed = n;
            }
        } catch (...) {
            s.pending = std::current_exception();
            failed = true;
        }
        // The jump waits until the catch block has ended, so that the handler is left normally and
        // not by longjmp.
        if (failed) {
            std::snprintf(s.message, sizeof s.message, "%s", "Input filter failed");
            std::longjmp(s.jump, 1);
        }
        return TRUE;
    }

    static void SkipInputData(j_decompress_ptr cinfo, long n) {
        State& s = Of(cinfo);
        // Skipping 5000 bytes with 2000 left uses those up, fetches the next window and moves 3000
        // into it.
        while (n > long(s.src.bytes_in_buffer)) {
            n -= long(s.src.bytes_in_buffer);
            FillInputBuffer(cinfo);
            // Without this return a long skip past the end would go on two marker bytes at a time.
            if (s.src.next_input_byte == kFakeEOI) return; // nothing left to skip over
        }
        s.src.next_input_byte += n;
        s.src.bytes_in_buffer -= size_t(n);
    }

    // Leaves the input right after the bytes libjpeg used.
    static void TermSource(j_decompress_ptr cinfo) {
        State& s = Of(cinfo);
        bool failed = false;
        try {
            // With 4096 bytes handed out and 100 unread, 3996 are consumed. While the fake marker
            // is being read, handed is 0 and the input stays put.
            if (s.input && s.handed) s.input->Consume(s.handed - s.src.bytes_in_buffer);
        } catch (...) {
            s.pending = std::current_exception();
            failed = true;
        }
        s.handed = 0;
        s.src.next_input_byte = nullptr;
        s.src.bytes_in_buffer = 0;
        if (failed) {
            std::snprintf(s.message, sizeof s.message, "%s", "Input filter failed");
            std::longjmp(s.jump, 1);
        }
    }

    // Runs f with the error trap set; false when libjpeg (or the input) failed. f must not
    // hold objects with destructors, since longjmp skips them.
    template <class F> bool Guarded(F f) {
        // setjmp answers 0 when the trap is set and 1 after a longjmp. There is one jump buffer,
        // valid only while this call runs, so guarded calls must not nest.
        if (setjmp(jump)) return false;
        f();
        return true;
    }

    // After a failure: rethrows what the input raised, if anything.
    void RethrowPending() {
        if (pending) {
            std::exception_ptr p = pending;
            pending = nullptr;
            std::rethrow_exception(p);
        }
    }
};

DCTDecode::DCTDecode(std::unique_ptr<Filter> attached, int32_t color_transform)
    : BufFilter(std::move(attached), 0, true), mp_state(std::make_unique<State>()),
      m_color_transform(color_transform) {
    State& s = *mp_state;
    // The error manager has to be in place before the decompressor is created, since creation can
    // already fail through it.
    s.cinfo.err = jpeg_std_error(&s.err.pub);
    s.err.pub.error_exit = State::ErrorExit;
    s.err.pub.output_message = State::OutputMessage;
    s.err.state = &s;
    if (!s.Guarded([&] { jpeg_create_decompress(&s.cinfo); })) PLX_RAISE("%s", s.message);
    s.created = true;
    // Creation clears the structure apart from the error manager and client data and sets up mem,
    // so the memory limit and the source can only be set after it.
    s.cinfo.mem->max_memory_to_use = kMaxMemory;
    s.src.init_source = State::InitSource;
    s.src.fill_input_buffer = State::FillInputBuffer;
    s.src.skip_input_data = State::SkipInputData;
    s.src.resync_to_restart = jpeg_resync_to_restart;
    s.src.term_source = State::TermSource;
    s.cinfo.src = &s.src;
    s.input = GetAttachedFilter();
}

DCTDecode::~DCTDecode() {
    if (mp_state->created) jpeg_destroy_decompress(&mp_state->cinfo);
}

void DCTDecode::Initialize() {
    State& s = *mp_state;
    m_initialized = true;
    // Set early so that a throw anywhere below leaves the filter ended, and the next Process
    // answers 0.
    m_finished = true; // until the header has been read
    s.input = GetAttachedFilter();
    if (s.input) {
        // Stray bytes before the start-of-image marker are skipped.
        const size_t n = s.input->Size();
        const uint8_t* p = s.input->Begin();
        // Only the first window is searched: 00 0A FF D8 gives a skip of 2. Without a match the
        // last byte is kept, as it may be the first half of a marker.
        size_t skip = 0;
        while (n - skip >= 2 && !(p[skip] == 0xFF && p[skip + 1] == 0xD8)) ++skip;
        if (n > 0) s.input->Consume(skip);
    }
    jpeg_decompress_struct& cinfo = s.cinfo;
    const int32_t transform = m_color_transform;
    const bool ok = s.Guarded([&] {
        jpeg_read_header(&cinfo, TRUE);
        // With an Adobe marker libjpeg's own choice of colour space stands. Otherwise a transform
        // of -1 reads three components as YCbCr and four as CMYK; other component counts are left
        // alone.
        if (!cinfo.saw_Adobe_marker) {
            const bool yuv = transform == -1 ? cinfo.num_components == 3 : transform != 0;
            if (cinfo.num_components == 3) {
                cinfo.jpeg_color_space = yuv ? JCS_YCbCr : JCS_RGB;
                cinfo.out_color_space = JCS_RGB;
            } else if (cinfo.num_components == 4) {
                cinfo.jpeg_color_space = yuv ? JCS_YCCK : JCS_CMYK;
                cinfo.out_color_space = JCS_CMYK;
            }
        }
        // Reading the header resets the decoding options to defaults, so this belongs between that
        // and the start of decompression.
        cinfo.do_fancy_upsampling = FALSE;
        jpeg_start_decompress(&cinfo);
    });
    if (!ok) {
        // Abort comes before the rethrow, which may leave this function at once.
        jpeg_abort_decompress(&cinfo);
        s.RethrowPending();
        PLX_RAISE("%s", s.message);
    }
    // The output dimensions are final once decompression has started; 640 RGB pixels make a row of
    // 1920 bytes.
    const size_t row = size_t(cinfo.output_width) * size_t(cinfo.output_components);
    AdoptOwnBuffer(std::unique_ptr<uint8_t[]>(new uint8_t[row ? row : 1]()), row);
    ResetBuffer();
    m_finished = false;
}

size_t DCTDecode::Process() {
    // Tested before m_initialized, so nothing is read again after a failure.
    if (m_finished) return 0;
    if (!m_initialized) Initialize();
    State& s = *mp_state;
    jpeg_decompress_struct& cinfo = s.cinfo;
    if (cinfo.output_scanline < cinfo.output_height) {
        // libjpeg writes straight into the window, which is exactly one row long.
        JSAMPROW row = mp_buf_begin;
        bool ok = s.Guarded([&] { jpeg_read_scanlines(&cinfo, &row, 1); });
        if (ok) return m_buf_size;
        m_finished = true;
        jpeg_abort_decompress(&cinfo);
        s.RethrowPending();
        PLX_RAISE("%s", s.message);
    }
    m_finished = true;
    // Finishing reads up to the end-of-image marker and calls TermSource, which settles the
    // input's position.
    if (!s.Guarded([&] { jpeg_finish_decompress(&cinfo); })) {
        jpeg_abort_decompress(&cinfo);
        s.RethrowPending();
        PLX_RAISE("%s", s.message);
    }
    return 0;
}

} // namespace plx::Filters
