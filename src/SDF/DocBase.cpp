/*
 * Numbers each document and moves streams to the places a save noted for them. The other virtual
 * methods are fallbacks that return null, raise, or hand the given filter straight back.
 */
#include "SDF/DocBase.h"

#include <atomic>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "SDF/Objects/FileStream.h"
#include "SDF/Objects/Indirect.h"

namespace plx::SDF {

namespace {
// Starts at 1, so the first document does not get 0; relaxed order is enough because only the
// atomic increment has to keep serials distinct.
std::atomic<uint64_t> g_next_serial{1};
} // namespace

DocBase::DocBase() : m_serial(g_next_serial.fetch_add(1, std::memory_order_relaxed)) {}

DocBase::~DocBase() = default;

void DocBase::ApplyWrittenStreams() {
    std::vector<WrittenStream> places;
    // Emptying the member first means that a raise from MoveData leaves no old notes to be applied
    // twice.
    places.swap(m_written_streams);
    for (const WrittenStream& place : places) {
        // Pointers are compared before the stream is touched, since a replaced or freed value may
        // be gone; a null entry skips this check.
        if (place.entry && place.entry->Resolve(false) != place.stream) continue;
        place.stream->MoveData(place.data_offset, place.obj_num, place.gen_num,
                               place.set_length, place.length);
    }
}

std::unique_ptr<Filters::Filter> DocBase::CreateInputIterator() {
    return nullptr;
}

std::unique_ptr<Filters::Filter> DocBase::CreateTempInputFilter() {
    PLX_RAISE("The document has no temporary file");
}

std::unique_ptr<Filters::Filter> DocBase::CreateTempOutputFilter() {
    PLX_RAISE("The document has no temporary file");
}

Indirect* DocBase::AddObj(Obj* value) {
    PLX_RAISE("The document cannot add objects");
}

std::unique_ptr<Filters::Filter>
DocBase::CreateDecryptionFilter(std::unique_ptr<Filters::Filter> input, uint32_t obj_num,
                                uint16_t gen_num) {
    return input;
}

std::unique_ptr<Filters::Filter>
DocBase::CreateNamedDecryptionFilter(std::unique_ptr<Filters::Filter> input, uint32_t obj_num,
                                     uint16_t gen_num, const char* crypt_filter) {
    // The name in crypt_filter is not looked at here, so an unknown one does not raise.
    return input;
}

std::unique_ptr<Filters::Filter>
DocBase::CreateEncryptionFilter(std::unique_ptr<Filters::Filter> input, uint32_t obj_num,
                                uint16_t gen_num) {
    return input;
}

} // namespace plx::SDF
