#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "Common/Exception.h"
#include "SDF/CacheInvalidator.h"
#include "SDF/DocAttachment.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF::Fnt {

// What fonts make of objects that several font dictionaries may share: the CMap of a
// /ToUnicode or /Encoding stream, the metrics of a /W or /W2 array. A document may give
// hundreds of fonts one such object, and each font would otherwise read all of it again
// (300 fonts sharing an array of 200,000 widths took 41 s and 1.5 GB). What is made of an
// indirect object is found by its number and kind while some font holds it, and the
// readings used last are held here too (up to kRecent of them and kRecentBytes in all), so
// that the fonts of later pages find them after the fonts before were let go; a document's
// other readings go with their fonts. That an object gives nothing, or fails to read, is
// kept, and the failure raised again. Any change to the document forgets it all. Safe for
// use from several threads.
class SharedReadings final : public SDF::DocAttachment {
public:
    enum Kind : uint8_t { e_cmap, e_widths, e_vertical_metrics };

    // The readings held here beyond the fonts that hold them: the last ones used, as many as
    // fit both bounds. An ordinary reading takes tens of KB; a CMap program can fill a table
    // of some 6 MB, and a file of a hundred such CMaps, one a page, would otherwise keep 64
    // of them (400 MB) where its fonts keep one at a time.
    static constexpr size_t kRecent = 64;
    static constexpr size_t kRecentBytes = size_t(32) << 20;

    // What `read()` (a std::shared_ptr<const T>, null for nothing) makes of `obj`: the value
    // kept for `obj`'s object and `kind`, else read now and kept. What `read` raises is
    // raised, and a plx::Common::Exception again to the next reader. A direct object, or an
    // object of no document, is read each time.
    template <class T, class Read>
    static std::shared_ptr<const T> Get(const SDF::Obj& obj, Kind kind, Read&& read) {
        Place place;
        if (!Find(obj, kind, place)) return read();
        if (place.failure) std::rethrow_exception(place.failure);
        if (place.found) return std::static_pointer_cast<const T>(place.value);
        std::shared_ptr<const T> value;
        try {
            value = read();
        } catch (const Common::Exception&) {
            place.value = nullptr;
            place.failure = std::current_exception();
            Keep(place);
            throw;
        }
        place.value = value;
        place.bytes = value ? HeldBytes(*value) : 0;
        Keep(place);
        return value;
    }

private:
    // The memory a reading holds: its GetHeldBytes() where it has one, else its own size.
    template <class T> static size_t HeldBytes(const T& value) {
        if constexpr (requires { value.GetHeldBytes(); })
            return value.GetHeldBytes();
        else
            return sizeof(T);
    }

    struct Key {
        uint32_t number;
        Kind kind;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const { return (size_t(key.number) << 2) | key.kind; }
    };
    // A reading: its value while something holds it, or that it gave none, or its failure.
    struct Entry {
        std::weak_ptr<const void> value;
        size_t bytes = 0; // what the value holds (HeldBytes)
        bool none = false;
        std::exception_ptr failure;
    };
    // Where a reading is kept: the record, the key and the document's change count when it
    // was looked up; what was found there (`found`, with its value or failure), or what is
    // to be kept.
    struct Place {
        SharedReadings* readings = nullptr;
        Key key{};
        uint64_t changes = 0;
        bool found = false;
        std::shared_ptr<const void> value;
        size_t bytes = 0;
        std::exception_ptr failure;
    };
    // A reading held among the recent ones.
    struct Held {
        std::shared_ptr<const void> value;
        size_t bytes;
    };

    // Fills `place` for `obj` and `kind`; false when `obj` is not kept (read it each time).
    static bool Find(const SDF::Obj& obj, Kind kind, Place& place);
    // Keeps place.value or place.failure, unless the document changed since the look-up.
    static void Keep(const Place& place);
    // With the mutex held: whether readings as of the document's change count `changes`
    // may be kept (ChangeStamp::Admit).
    bool IsCurrent(uint64_t changes);
    // With the mutex held: holds `value`, which holds `bytes`, as the recent reading used
    // last, letting the oldest go past the bounds; one larger than kRecentBytes is not held.
    void HoldRecent(const std::shared_ptr<const void>& value, size_t bytes);

    std::mutex m_mutex;
    SDF::ChangeStamp m_changes;
    std::unordered_map<Key, Entry, KeyHash> m_entries;
    // Past this many entries, those whose value has gone are dropped.
    size_t m_prune_at = 2 * kRecent;
    // The oldest first.
    std::deque<Held> m_recent;
    size_t m_recent_bytes = 0;
};

} // namespace plx::PDF::Fnt
