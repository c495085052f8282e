#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Strict conversions between UTF-8, UTF-16 and UTF-32.
//
// "Nat" routines read and write units in the host's byte order, "Swp" routines in the
// other order (every unit is byte-swapped on the way in and out). Malformed input raises
// plx::Common::Exception naming the code-point routine whose rule failed, also where that
// rule runs inline inside a bulk converter. Overlong UTF-8 forms are rejected.
namespace plx::Uni {

using UTF8Unit = uint8_t;
using UTF16Unit = char16_t;
using UTF32Unit = char32_t;

// Code-point routines. An encoder writes one code point into `out` (room for `out_len`
// units) and returns the units written, 0 when they do not fit. A decoder reads one code
// point from `in` (`in_len` units) into `*cp` and returns the units read, 0 when the input
// ends inside the sequence.

// UTF-8 for code points of 128 and more (2 to 4 bytes).
size_t CodePoint_to_UTF8_Multi(UTF32Unit cp, UTF8Unit* out, size_t out_len);
// A sequence whose lead byte is 128 or more.
size_t CodePoint_from_UTF8_Multi(const UTF8Unit* in, size_t in_len, UTF32Unit* cp);

size_t CodePoint_to_UTF16Nat(UTF32Unit cp, UTF16Unit* out, size_t out_len);
// Code points of 0x10000 and more as a surrogate pair.
size_t CodePoint_to_UTF16Nat_Surrogate(UTF32Unit cp, UTF16Unit* out, size_t out_len);
size_t CodePoint_from_UTF16Nat(const UTF16Unit* in, size_t in_len, UTF32Unit* cp);
// `in` starts with a surrogate; it must be a high one followed by a low one.
size_t CodePoint_from_UTF16Nat_Surrogate(const UTF16Unit* in, size_t in_len, UTF32Unit* cp);

size_t CodePoint_to_UTF16Swp(UTF32Unit cp, UTF16Unit* out, size_t out_len);
size_t CodePoint_to_UTF16Swp_Surrogate(UTF32Unit cp, UTF16Unit* out, size_t out_len);
size_t CodePoint_from_UTF16Swp(const UTF16Unit* in, size_t in_len, UTF32Unit* cp);
size_t CodePoint_from_UTF16Swp_Surrogate(const UTF16Unit* in, size_t in_len, UTF32Unit* cp);

// Bulk converters: convert as much of `in` as fits into `out` and report the input units
// read and the output units written. They stop without raising when the output has no room
// for the next code point or the input ends inside a sequence. UTF-32 to UTF-16 passes
// values in the surrogate range through as single units.
template <class In, class Out>
using BulkConverter = void(const In* in, size_t in_len, Out* out, size_t out_len, size_t* in_read,
                           size_t* out_written);
BulkConverter<UTF8Unit, UTF16Unit> UTF8_to_UTF16Nat;
BulkConverter<UTF8Unit, UTF16Unit> UTF8_to_UTF16Swp;
BulkConverter<UTF8Unit, UTF32Unit> UTF8_to_UTF32Nat;
BulkConverter<UTF8Unit, UTF32Unit> UTF8_to_UTF32Swp;
BulkConverter<UTF16Unit, UTF8Unit> UTF16Nat_to_UTF8;
BulkConverter<UTF16Unit, UTF8Unit> UTF16Swp_to_UTF8;
BulkConverter<UTF32Unit, UTF8Unit> UTF32Nat_to_UTF8;
BulkConverter<UTF32Unit, UTF8Unit> UTF32Swp_to_UTF8;
BulkConverter<UTF16Unit, UTF32Unit> UTF16Nat_to_UTF32Nat;
BulkConverter<UTF16Unit, UTF32Unit> UTF16Nat_to_UTF32Swp;
BulkConverter<UTF16Unit, UTF32Unit> UTF16Swp_to_UTF32Nat;
BulkConverter<UTF16Unit, UTF32Unit> UTF16Swp_to_UTF32Swp;
BulkConverter<UTF32Unit, UTF16Unit> UTF32Nat_to_UTF16Nat;
BulkConverter<UTF32Unit, UTF16Unit> UTF32Nat_to_UTF16Swp;
BulkConverter<UTF32Unit, UTF16Unit> UTF32Swp_to_UTF16Nat;
BulkConverter<UTF32Unit, UTF16Unit> UTF32Swp_to_UTF16Swp;

// Replaces `out` by the native UTF-16 units of the UTF-8 input: as bytes (two per unit,
// host order) or as units. An input that ends inside a sequence raises "Incomplete
// Unicode at end of string" once everything before it is converted; on any raise `out`
// holds what was converted before the failing chunk.
void ToUTF16Native(const UTF8Unit* in, size_t in_len, std::string& out);
void ToUTF16Native(const UTF8Unit* in, size_t in_len, std::u16string& out);
// Replaces `out` by the UTF-8 bytes of the native UTF-16 input; a final high surrogate
// raises "Incomplete Unicode at end of string".
void FromUTF16Native(const UTF16Unit* in, size_t in_len, std::string& out);

// The process-wide table of converters by byte order: index 0 is big-endian, 1
// little-endian; the host's own order holds the Nat routines, the other the Swp ones.
struct ConverterTable {
    using CPToUTF16 = size_t (*)(UTF32Unit, UTF16Unit*, size_t);
    using CPFromUTF16 = size_t (*)(const UTF16Unit*, size_t, UTF32Unit*);
    template <class In, class Out> using Bulk = BulkConverter<In, Out>*;

    CPToUTF16 cp_to_utf16[2];
    CPToUTF16 cp_to_utf16_surrogate[2];
    CPFromUTF16 cp_from_utf16[2];
    CPFromUTF16 cp_from_utf16_surrogate[2];
    Bulk<UTF8Unit, UTF16Unit> utf8_to_utf16[2];
    Bulk<UTF8Unit, UTF32Unit> utf8_to_utf32[2];
    Bulk<UTF16Unit, UTF8Unit> utf16_to_utf8[2];
    Bulk<UTF32Unit, UTF8Unit> utf32_to_utf8[2];
    Bulk<UTF16Unit, UTF32Unit> utf16_to_utf32[2][2]; // [from order][to order]
    Bulk<UTF32Unit, UTF16Unit> utf32_to_utf16[2][2]; // [from order][to order]
    // 1 on a little-endian host: the index of the 16-bit half of a 32-bit unit that holds
    // a byte-swapped 16-bit value.
    int swapped_half_index;
};

// Fills the table; called once by library initialisation before other threads run.
void InitConverters();
// The table filled by InitConverters (all null before). Only tests read it, to see what
// InitConverters filled in: the library calls the routines directly.
const ConverterTable& GetConverterTable();

} // namespace plx::Uni
