/*
 * Reserves room for signatures while a document is written and fills it in afterwards. A save
 * calls BeginSave, then WriteObj for each signature dictionary, then UpdateByteRanges and finally
 * WriteSigValues. The positions noted by WriteObj drive the later steps, which overwrite bytes in
 * place and never move them. The byte ranges must be in the file before any value is computed,
 * because their text is itself among the signed bytes.
 */
#include "SDF/Security/SigDictTracker.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "Filters/FilterWriter.h"
#include "SDF/Objects/Array.h"
#include "SDF/Objects/DictIterator.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Number.h"
#include "SDF/Security/SignatureHandler.h"

namespace plx::SDF {

namespace {

// Ten digits as an integer, so each reserved number leaves room for an offset or length of up to
// ten digits.
constexpr uint64_t kRangeFiller = 4294967295ull;
constexpr size_t kFeedBlock = 4096;
// Room beyond the sample value: real values may come out a little longer.
constexpr size_t kContentsSlack = 64;

void WriteText(Filters::FilterWriter& writer, const std::string& text) {
    writer.WriteBuffer(text.data(), text.size());
}

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The writer's pending bytes consumed into its filter, and the filter's position.
uint64_t Position(Filters::FilterWriter& writer) {
    writer.Flush();
    return static_cast<uint64_t>(writer.GetFilter()->Tell());
}

} // namespace

SigDictTracker::SigDictTracker() = default;
SigDictTracker::~SigDictTracker() = default;

void SigDictTracker::AddHandler(uint64_t key, std::unique_ptr<SignatureHandler> handler) {
    // A handler already stored under this key is destroyed and replaced.
    m_handlers[key] = std::move(handler);
}

void SigDictTracker::AddSignature(Indirect* entry, uint64_t handler_key) {
    // Creates the record on first use, with zero position and length; a repeated call changes only
    // the key.
    m_sigs[entry].handler_key = handler_key;
}

void SigDictTracker::BeginSave() {
    m_range_placeholders.clear();
    // A zero length marks a signature as not written, and both later steps skip it on that sign.
    for (auto& [entry, record] : m_sigs) record.contents_pos = record.contents_len = 0;
}

std::vector<Indirect*> SigDictTracker::GetEntries() const {
    std::vector<Indirect*> entries;
    for (const auto& [entry, record] : m_sigs) entries.push_back(entry);
    // The map is ordered by pointer, which varies from run to run; object numbers give a
    // repeatable order.
    std::sort(entries.begin(), entries.end(), [](const Indirect* a, const Indirect* b) {
        return a->GetObjNum() < b->GetObjNum();
    });
    return entries;
}

bool SigDictTracker::WriteObj(Filters::FilterWriter& writer, Indirect& entry) {
    auto sig = m_sigs.find(&entry);
    if (sig == m_sigs.end()) return false;
    auto handler = m_handlers.find(sig->second.handler_key);
    if (handler == m_handlers.end() || !handler->second) return false;

    Obj* range = entry.FindObj(e_ByteRange);
    if (!range || !range->IsArray()) range = entry.PutArray(e_ByteRange);
    // Cutting out one value per signature leaves one range more than there are signatures, at two
    // numbers a range: three signatures give four ranges, so eight numbers.
    const size_t numbers = 2 * m_sigs.size() + 2;
    for (size_t i = 0; i < numbers; ++i) range->PushBackNumber(static_cast<double>(kRangeFiller));

    static const uint8_t kSampleInput[8] = {4, 5, 6, 7, 8, 9, 10, 11};
    std::vector<uint8_t> placeholder;
    // The size of a value is known only from the handler, so it signs a few sample bytes. The
    // Reset that follows is essential: without it the sample would count as part of the signed
    // data.
    handler->second->Update(kSampleInput, sizeof kSampleInput);
    handler->second->GetSignature(placeholder);
    handler->second->Reset();
    std::fill(placeholder.begin(), placeholder.end(), 0);
    // A 256-byte sample reserves 320 bytes, which take 642 characters in the file: two digits a
    // byte and the angle brackets.
    placeholder.resize(placeholder.size() + kContentsSlack, 0);

    const uint64_t start = Position(writer);
    WriteText(writer, std::to_string(entry.GetObjNum()) + " " +
                          std::to_string(entry.GetGenNum()) + " obj\r<<");
    for (DictIterator it = entry.DictBegin(), end = entry.DictEnd(); it != end; ++it) {
        const char* key = it.Key()->GetName();
        it.Key()->Write(writer);
        writer.WriteUChar(' ');
        // Taken after the key and the space, so the recorded span covers the value alone,
        // delimiters included.
        const uint64_t p1 = Position(writer);
        if (StartsWith(key, "Contents")) {
            writer.WriteUChar('<');
            writer.WriteHex(placeholder.data(), placeholder.size());
            writer.WriteUChar('>');
        } else {
            it.Value()->Write(writer);
        }
        const uint64_t p2 = Position(writer);
        if (StartsWith(key, "ByteRange")) {
            m_range_placeholders.emplace_back(p1, p2 - p1);
        } else if (StartsWith(key, "Contents")) {
            sig->second.contents_pos = p1;
            sig->second.contents_len = p2 - p1;
        }
    }
    WriteText(writer, ">>\rendobj\r");
    writer.FlushAll();
    // The array goes back to what it was: the numbers are only the room for the ranges.
    for (size_t i = 0; i < numbers && range->Size() > 0; ++i) range->EraseAt(range->Size() - 1);
    // The position of the object header, taken before anything of the object was written.
    entry.SetOffset(start);
    return true;
}

void SigDictTracker::UpdateByteRanges(Filters::FilterWriter& writer) {
    // Pending bytes must reach the filter first, or the total would come out short.
    writer.Flush();
    Filters::Filter& out = *writer.GetFilter();
    out.Seek(0, Filters::Filter::e_end);
    const uint64_t total = static_cast<uint64_t>(out.Tell());

    std::vector<const SigRecord*> ordered;
    // A signature this save did not write has nothing in the file to leave out.
    for (const auto& [entry, record] : m_sigs)
        if (record.contents_len != 0) ordered.push_back(&record);
    // The gaps are computed by walking forward through the file, which needs file order and not
    // the pointer order of the map.
    std::sort(ordered.begin(), ordered.end(), [](const SigRecord* a, const SigRecord* b) {
        return a->contents_pos < b->contents_pos;
    });
    m_byte_ranges.clear();
    // With 5000 bytes in total and a value of 200 at 1000, the ranges become (0, 1000) and (1200,
    // 3800), written as [0 1000 1200 3800].
    uint64_t start = 0;
    for (const SigRecord* record : ordered) {
        m_byte_ranges.emplace_back(start, record->contents_pos - start);
        start = record->contents_pos + record->contents_len;
    }
    m_byte_ranges.emplace_back(start, total - start);

    std::string text = "[";
    for (size_t i = 0; i < m_byte_ranges.size(); ++i) {
        if (i) text += ' ';
        text += std::to_string(m_byte_ranges[i].first) + " " +
                std::to_string(m_byte_ranges[i].second);
    }
    text += ']';
    // Every signature written gets the same text, since all of them leave out all the values.
    for (const auto& [position, length] : m_range_placeholders) {
        PLX_VERIFY(text.size() <= length, "The byte ranges do not fit their placeholder");
        out.Seek(static_cast<int64_t>(position), Filters::Filter::e_begin);
        WriteText(writer, text);
        // Spaces after the bracket fill the slot, so no digits of the placeholder remain behind
        // the new array.
        WriteText(writer, std::string(length - text.size(), ' '));
        writer.Flush();
    }
    writer.FlushAll();
}

uint64_t SigDictTracker::FeedByteRanges(Filters::Filter& reader, SignatureHandler& handler) const {
    uint64_t fed = 0;
    for (const auto& [offset, length] : m_byte_ranges) {
        reader.Seek(static_cast<int64_t>(offset), Filters::Filter::e_begin);
        uint64_t left = length;
        while (left > 0) {
            const size_t window = reader.Size();
            // The reader has no more data: the rest of this range is given up, and the returned
            // count falls below the sum of the lengths.
            if (window == 0) break;
            // Bounded by what remains of the range, so bytes of the value that follows it are
            // never fed.
            const size_t n = static_cast<size_t>(std::min<uint64_t>({left, window, kFeedBlock}));
            handler.Update(reader.Begin(), n);
            reader.Consume(n);
            left -= n;
            fed += n;
        }
    }
    return fed;
}

void SigDictTracker::WriteSigValues(Filters::Filter& reader, Filters::FilterWriter& writer) {
    if (m_sigs.empty() || m_byte_ranges.empty()) return;
    writer.FlushAll();
    // The order of signatures does not matter: the ranges exclude every value written by this
    // save, so filling in one leaves the bytes fed for the next unchanged.
    for (auto& [entry, record] : m_sigs) {
        if (record.contents_len == 0) continue; // not written by this save
        auto handler = m_handlers.find(record.handler_key);
        if (handler == m_handlers.end() || !handler->second) break;
        FeedByteRanges(reader, *handler->second);
        std::vector<uint8_t> value;
        handler->second->GetSignature(value);
        // "<", two digits a byte, ">": a longer value would overwrite what follows.
    PLX_VERIFY(record.contents_len >= 2 && value.size() <= (record.contents_len - 2) / 2,
                   "The signature does not fit its placeholder");
        writer.GetFilter()->Seek(static_cast<int64_t>(record.contents_pos),
                                 Filters::Filter::e_begin);
        writer.WriteUChar('<');
        writer.WriteHex(value.data(), value.size());
        // Zero digits fill the slot to its exact width. For a slot of 20 and a value of 3 bytes, n
        // runs from 8 to 19 and adds 12 digits: 1 + 6 + 12 + 1 = 20.
        for (uint64_t n = 2 + 2 * value.size(); n < record.contents_len; ++n) writer.WriteUChar('0');
        writer.WriteUChar('>');
        // Pushes this value out before the next pass reads the file and moves the output position
        // again.
        writer.FlushAll();
    }
}

} // namespace plx::SDF
