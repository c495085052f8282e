#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace plx::Filters {
class Filter;
class FilterWriter;
} // namespace plx::Filters

namespace plx::SDF {

class Indirect;
class SignatureHandler;

// The signature dictionaries of a document that are signed while it is saved. While the
// body is written, WriteObj writes each of them itself, with placeholders of fixed width
// for /ByteRange and /Contents; once the file is complete UpdateByteRanges fills every
// /ByteRange with the ranges around all the /Contents values, and WriteSigValues feeds
// those ranges to each signature's handler and writes the value into its /Contents.
//
// One per document; the handlers are owned and live as long as the tracker.
class SigDictTracker {
public:
    SigDictTracker();
    SigDictTracker(const SigDictTracker&) = delete;
    SigDictTracker& operator=(const SigDictTracker&) = delete;
    ~SigDictTracker();

    // Registers `handler` (taken over) under `key`, and the signature dictionary `entry`
    // as signed by the handler of `key`. Only tests call these: the program signs nothing,
    // and the save's placeholders and signature values are reached no other way.
    void AddHandler(uint64_t key, std::unique_ptr<SignatureHandler> handler);
    void AddSignature(Indirect* entry, uint64_t handler_key);
    // Signatures pending (tracked dictionaries).
    size_t GetCount() const { return m_sigs.size(); }
    bool IsTracked(const Indirect* entry) const { return m_sigs.count(entry) != 0; }
    // The tracked signature dictionaries (borrowed from the document), by object number.
    std::vector<Indirect*> GetEntries() const;

    // Forgets the placeholders and positions of an earlier save: call it before a save
    // writes the signature dictionaries. A signature whose dictionary the save does not
    // write (its objects removed) then gets no range and no value in that file.
    void BeginSave();
    // Writes `entry` with its placeholders when it is a tracked signature dictionary whose
    // handler is known, and returns true; false otherwise (nothing written).
    bool WriteObj(Filters::FilterWriter& writer, Indirect& entry);
    // Fills the /ByteRange placeholders; `writer` is on the complete output.
    void UpdateByteRanges(Filters::FilterWriter& writer);
    // Computes every signature over the byte ranges read from `reader` and writes it into
    // its /Contents through `writer` (both on the same complete output). Raises "The
    // signature does not fit its placeholder" for a value longer than the room left for
    // it, which is then not written.
    void WriteSigValues(Filters::Filter& reader, Filters::FilterWriter& writer);
    // Feeds the byte ranges read from `reader` to `handler`; returns the bytes fed.
    uint64_t FeedByteRanges(Filters::Filter& reader, SignatureHandler& handler) const;

private:
    struct SigRecord {
        uint64_t handler_key = 0;
        uint64_t contents_pos = 0;
        uint64_t contents_len = 0;
    };
    std::map<Indirect*, SigRecord, std::less<>> m_sigs;
    std::map<uint64_t, std::unique_ptr<SignatureHandler>> m_handlers;
    std::vector<std::pair<uint64_t, uint64_t>> m_byte_ranges;
    std::vector<std::pair<uint64_t, uint64_t>> m_range_placeholders;
};

} // namespace plx::SDF
