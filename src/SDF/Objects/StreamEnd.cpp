/*
 * Finds where a stream's data ends by searching for its closing keyword rather than relying on a
 * stated length. The search runs over the reader's buffered windows, and the length is then
 * measured back from the keyword with its end of line removed. All functions move the reader, and
 * the two finders leave it just past the syntax they matched when they succeed.
 */
#include "SDF/Objects/StreamEnd.h"

#include <cstring>

#include "Filters/FilterReader.h"
#include "SDF/Objects/CharClass.h"

namespace plx::SDF {

void SkipSpaceAndComments(Filters::FilterReader& reader) {
    for (int c = reader.Peek(); c != -1; c = reader.Peek()) {
        if (CharClass::IsWhite(static_cast<uint8_t>(c))) {
            reader.Get();
        } else if (c == '%') {
            // The end of line that closes the comment is left in place; the outer loop skips it as
            // white space.
            do {
                reader.Get();
                c = reader.Peek();
            } while (c != -1 && c != '\r' && c != '\n');
        } else {
            return;
        }
    }
}

namespace {

// Bytes that matched before a mismatch stay consumed, so a caller that wants to go on from the old
// position must seek back.
bool MatchText(Filters::FilterReader& reader, const char* text) {
    for (; *text; ++text) {
        if (reader.Peek() != static_cast<uint8_t>(*text)) return false;
        reader.Get();
    }
    return true;
}

} // namespace

// `length` must be at least 1, as the first byte drives the search. On success the reader stands
// just after the keyword, on failure at the end of the data.
bool SkipPastKeyword(Filters::FilterReader& reader, const char* keyword, size_t length) {
    const uint8_t first = static_cast<uint8_t>(keyword[0]);
    for (;;) {
        if (reader.Available() == 0 && reader.NextWindow() == 0) return false;
        uint8_t* cur = reader.Current();
        const size_t avail = reader.Available();
        const void* hit = std::memchr(cur, first, avail);
        if (!hit) {
            reader.Advance(avail);
            continue;
        }
        reader.Advance(static_cast<size_t>(static_cast<const uint8_t*>(hit) - cur));
        if (reader.Available() >= length) {
            if (std::memcmp(reader.Current(), keyword, length) == 0) {
                reader.Advance(length);
                return true;
            }
            // Moves on by a single byte, since the next candidate may begin inside the one just
            // rejected.
            reader.Advance(1);
            continue;
        }
        // The candidate runs past the window: compare byte by byte and come back on a
        // mismatch.
        const int64_t at = reader.Tell();
        size_t i = 0;
        while (i < length && reader.Get() == static_cast<uint8_t>(keyword[i])) ++i;
        if (i == length) return true;
        reader.Seek(at + 1, Filters::Filter::e_begin);
    }
}

// Skips white space but not comments, and does not restore the position.
bool EndstreamFollows(Filters::FilterReader& reader) {
    for (int c = reader.Peek(); c != -1 && CharClass::IsWhite(static_cast<uint8_t>(c));
         c = reader.Peek())
        reader.Get();
    return MatchText(reader, "endstream");
}

namespace {

// The length of the data from `start` up to the keyword at `keyword`, less the end of line
// before the keyword, which belongs to the syntax. Moves `reader`.
uint64_t LengthBefore(Filters::FilterReader& reader, int64_t start, int64_t keyword) {
    int64_t length = keyword - start;
    if (length <= 0) return 0;
    // For data "abc" and CR LF from 100, the keyword is at 105 and the length starts as 5. The two
    // bytes from 103 are CR and LF, so it drops to 3. A one-byte run reads just that byte.
    const int64_t from = length >= 2 ? keyword - 2 : keyword - 1;
    uint8_t tail[2] = {0, 0};
    reader.Seek(from, Filters::Filter::e_begin);
    const size_t n = reader.Read(tail, static_cast<size_t>(keyword - from));
    const uint8_t last = n ? tail[n - 1] : 0;
    const uint8_t before = n == 2 ? tail[0] : 0;
    if (last == '\n') {
        --length;
        if (before == '\r') --length;
    } else if (last == '\r') {
        --length;
    }
    return static_cast<uint64_t>(length);
}

} // namespace

bool FindStreamEnd(Filters::FilterReader& reader, int64_t start, uint64_t& result) {
    for (;;) {
        if (!SkipPastKeyword(reader, "endstream", 9)) return false;
        const int64_t after = reader.Tell();
        SkipSpaceAndComments(reader);
        if (!MatchText(reader, "endobj")) {
            // Back to just after the keyword: the skipped text may have been a comment that holds
            // the next "endstream".
            reader.Seek(after, Filters::Filter::e_begin);
            continue;
        }
        const int64_t end = reader.Tell();
        // The keyword has 9 letters, so it starts at `after` - 9. Measuring moves the reader,
        // hence the seek that follows.
        result = LengthBefore(reader, start, after - 9);
        reader.Seek(end, Filters::Filter::e_begin);
        return true;
    }
}

// Accepts the first keyword without asking for "endobj" behind it, so data that contains the word
// itself ends there. `result` is set only on success.
bool FindFirstEndstream(Filters::FilterReader& reader, int64_t start, uint64_t& result) {
    if (!SkipPastKeyword(reader, "endstream", 9)) return false;
    const int64_t after = reader.Tell();
    result = LengthBefore(reader, start, after - 9);
    reader.Seek(after, Filters::Filter::e_begin);
    return true;
}

} // namespace plx::SDF
