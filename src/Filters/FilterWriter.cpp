/*
 * Turns raw bytes, numbers and whole input streams into bytes stored in the borrowed window.
 * Numbers are formatted in a local array and passed to WriteBuffer, which splits them across
 * windows where needed. The filter learns of stored bytes only when NextWindow or ReturnWindow
 * consumes them, so output must end with Flush or FlushAll.
 */
#include "Filters/FilterWriter.h"

#include <algorithm>
#include <cstring>

#include "Filters/DoubleConversion.h"
#include "Filters/Filter.h"
#include "Filters/FilterReader.h"

namespace plx::Filters {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
}

size_t FilterWriter::WriteBuffer(const void* data, size_t n) {
    const auto* in = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < n) {
        if (mp_cur == mp_end && NextWindow() == 0) PLX_RAISE("Output stream is corrupt");
        size_t k = std::min(n - done, Available());
        std::memcpy(mp_cur, in + done, k);
        mp_cur += k;
        done += k;
    }
    return n;
}

void FilterWriter::WriteHex(const void* data, size_t n) {
    const auto* in = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) {
        WriteUChar(static_cast<uint8_t>(kHexDigits[in[i] >> 4]));
        WriteUChar(static_cast<uint8_t>(kHexDigits[in[i] & 0x0F]));
    }
}

void FilterWriter::WriteFilter(FilterReader& reader) {
    for (;;) {
        // Room is secured before reading, so bytes taken from the reader have a place to go.
        if (mp_cur == mp_end && NextWindow() == 0) PLX_RAISE("Output stream is corrupt");
        size_t got = reader.Read(mp_cur, Available());
        if (got == 0) break;
        mp_cur += got;
    }
}

void FilterWriter::WriteUShort(uint16_t value) {
    WriteInt64(value);
}

void FilterWriter::WriteUInt(uint32_t value) {
    WriteInt64(value);
}

void FilterWriter::WriteInt64(int64_t value) {
    // Fits the longest value, 18446744073709551615, which is also what -1 becomes; no terminator
    // is stored.
    char digits[20];
    char* p = digits + sizeof(digits);
    uint64_t v = static_cast<uint64_t>(value);
    // Digits come out last first, so they fill the array from its end; testing after the step lets
    // 0 write "0".
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    WriteBuffer(p, static_cast<size_t>(digits + sizeof(digits) - p));
}

void FilterWriter::WriteDouble(double value) {
    char buf[64];
    const char* text = FormatDouble(value, buf, sizeof(buf));
    if (!text) text = "0";
    WriteBuffer(text, std::strlen(text));
}

void FilterWriter::Flush() {
    ReturnWindow();
    if (mp_filter) mp_filter->Flush();
}

void FilterWriter::FlushAll() {
    Flush();
    if (!mp_filter) return;
    // Starts one below mp_filter, which Flush has just handled.
    for (Filter* f = mp_filter->GetAttachedFilter(); f; f = f->GetAttachedFilter()) f->Flush();
}

} // namespace plx::Filters
