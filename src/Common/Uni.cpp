/*
 * Converts text between UTF-8, UTF-16 and UTF-32 in either byte order, refusing malformed input by
 * raising. A small set of inline code-point encoders and decoders holds the rules; the form
 * structs wrap them behind one interface, and a single loop template is instantiated for each pair
 * of forms. Running out of input or room is not an error at this level: the routines return 0 and
 * the loop stops at a code-point boundary. The string functions at the end feed that loop through
 * a stack buffer and turn a stop without progress into an exception. The converter table is the
 * only mutable shared state, and the conversions do not consult it.
 */
#include "Common/Uni.h"

#include <bit>

#include "Common/Exception.h"
#include "Common/Utf16.h"

// The rules of each code-point routine run inline in the bulk converters; a failure names
// the routine whose rule failed, so the function is given explicitly.
#define PLX_UNI_VERIFY(cond, text, function, message)                                              \
    do {                                                                                           \
        if (!(cond)) [[unlikely]]                                                                  \
            ::plx::Common::RaiseAt(text, __LINE__, __FILE__, function, "%s", message);             \
    } while (0)

namespace plx::Uni {

namespace {

using Common::IsSurrogate;
using Common::JoinSurrogates;

constexpr bool kLittleEndianHost = std::endian::native == std::endian::little;

// Names given to RaiseAt in place of the enclosing function. The two-element arrays are indexed by
// kSwap, so 0 is always Nat and 1 always Swp, unlike ConverterTable, whose index is the byte order
// itself.
constexpr const char* kFromUTF8 = "plx::Uni::CodePoint_from_UTF8_Multi";
constexpr const char* kToUTF8 = "plx::Uni::CodePoint_to_UTF8_Multi";
constexpr const char* kToUTF16[2] = {"plx::Uni::CodePoint_to_UTF16Nat",
                                     "plx::Uni::CodePoint_to_UTF16Swp"};
constexpr const char* kToUTF16Surrogate[2] = {"plx::Uni::CodePoint_to_UTF16Nat_Surrogate",
                                              "plx::Uni::CodePoint_to_UTF16Swp_Surrogate"};
constexpr const char* kFromUTF16Surrogate[2] = {"plx::Uni::CodePoint_from_UTF16Nat_Surrogate",
                                                "plx::Uni::CodePoint_from_UTF16Swp_Surrogate"};

// The smallest code point that needs a sequence of the index's length; anything below
// is an overlong form.
constexpr UTF32Unit kMinForLength[5] = {0, 0, 0x80, 0x800, 0x10000};

// Swapping is its own inverse, so the same function serves for reading and for writing. The
// operand is promoted to int before the shifts; the cast drops the bits above 16: 0x20AC gives
// 0x20AC20, then 0xAC20.
template <bool kSwap> constexpr UTF16Unit Order16(UTF16Unit u) {
    if constexpr (kSwap)
        return static_cast<UTF16Unit>((u >> 8) | (u << 8));
    else
        return u;
}

template <bool kSwap> constexpr UTF32Unit Order32(UTF32Unit u) {
    if constexpr (kSwap)
        return static_cast<UTF32Unit>(__builtin_bswap32(u));
    else
        return u;
}

// ---- code-point rules ----

inline size_t DecodeUTF8Multi(const UTF8Unit* in, size_t in_len, UTF32Unit* cp_out) {
    // The first byte is read before in_len is looked at, so callers must pass at least one byte.
    const UTF8Unit lead = in[0];
    // The count of leading one bits in the lead byte is the sequence length: 0xE2 is 1110 0010 and
    // gives 3. An ASCII byte gives 0 and a stray continuation byte gives 1, so both are refused
    // here, as are 0xF8 and above. This test must come first, because the shift below and the
    // index into kMinForLength rely on a length of 2 to 4.
    const int bytesNeeded = std::countl_one(lead);
    PLX_UNI_VERIFY(!((bytesNeeded < 2) || (bytesNeeded > 4)),
                   "!((bytesNeeded < 2) || (bytesNeeded > 4))", kFromUTF8,
                   "Invalid UTF8 sequence length");
    // A short input returns 0 before its remaining bytes are examined, so a truncated sequence
    // counts as incomplete even if a byte that is present is not a continuation byte.
    if (in_len < static_cast<size_t>(bytesNeeded)) return 0;
    // The mask keeps the payload bits of the lead. For E2 82 AC it is 0x0F, leaving 2; the loop
    // then appends six bits per byte, giving 0x82 and finally 0x20AC.
    UTF32Unit cp = lead & ((1u << (7 - bytesNeeded)) - 1);
    for (int i = 1; i < bytesNeeded; ++i) {
        const UTF8Unit inUnit = in[i];
        PLX_UNI_VERIFY(!((inUnit & UTF8Unit(0xC0)) != UTF8Unit(0x80)),
                       "!( (inUnit & UInt8(0xC0)) != UInt8(0x80) )", kFromUTF8,
                       "Invalid UTF8 data");
        cp = (cp << 6) | (inUnit & 0x3F);
    }
    PLX_UNI_VERIFY(!((0xD800 <= cp) && (cp <= 0xDFFF)), "!((0xD800 <= cp) && (cp <= 0xDFFF))",
                   kFromUTF8, "Bad UTF8 code point");
    // Four bytes can carry values up to 0x1FFFFF, so the upper limit needs its own test: F4 90 80
    // 80 decodes to 0x110000 and is refused.
    PLX_UNI_VERIFY(cp <= 0x10FFFF, "cp <= 0x10FFFF", kFromUTF8, "UTF8 codepoint is out of range");
    // An overlong form could smuggle a NUL or a delimiter past a byte-level check.
    PLX_UNI_VERIFY(cp >= kMinForLength[bytesNeeded], "cp >= kMinForLength[bytesNeeded]", kFromUTF8,
                   "Invalid UTF8 data");
    *cp_out = cp;
    return static_cast<size_t>(bytesNeeded);
}

inline size_t EncodeUTF8(UTF32Unit cpIn, UTF8Unit* out, size_t out_len) {
    // Both value checks come before the room check, so a bad code point raises even when the
    // output is full.
    PLX_UNI_VERIFY(cpIn <= 0x10FFFF, "cpIn <= 0x10FFFF", kToUTF8,
                   "UTF32 codepoint is out of range");
    PLX_UNI_VERIFY(!((0xD800 <= cpIn) && (cpIn <= 0xDFFF)),
                   "!((0xD800 <= cpIn) && (cpIn <= 0xDFFF))", kToUTF8, "Bad UTF32 codepoint");
    const size_t n = cpIn < 0x80 ? 1 : cpIn < 0x800 ? 2 : cpIn < 0x10000 ? 3 : 4;
    if (out_len < n) return 0;
    // Convert never gets here with such a value, since IsPlain has already let it through; this
    // branch serves direct callers of CodePoint_to_UTF8_Multi.
    if (n == 1) {
        out[0] = static_cast<UTF8Unit>(cpIn);
        return 1;
    }
    UTF32Unit cp = cpIn;
    // Fills the sequence from its last byte backwards, because the low six bits come off first.
    // For 0x20AC it stores AC, then 82, and leaves 2 in cp for the lead byte.
    for (size_t i = n - 1; i > 0; --i) {
        out[i] = static_cast<UTF8Unit>(0x80 | (cp & 0x3F));
        cp >>= 6;
    }
    // The shift puts n one bits at the top of the low byte, and the cast discards the rest: for n
    // = 3, 0xFF00 >> 3 is 0x1FE0, so the marker is E0 and the lead byte becomes E2.
    out[0] = static_cast<UTF8Unit>((0xFF00u >> n) | cp);
    return n;
}

// cpIn must be 0x10000 or more, since HighSurrogateOf subtracts that amount; EncodeUTF16 makes
// sure of it by its own test. U+1F600 becomes D83D DE00, or 3DD8 00DE when swapped. With room for
// one unit nothing is written, so a pair is never split.
template <bool kSwap>
inline size_t EncodeUTF16Surrogate(UTF32Unit cpIn, UTF16Unit* out, size_t out_len) {
    PLX_UNI_VERIFY(cpIn <= 0x10FFFF, "cpIn <= 0x10FFFF", kToUTF16Surrogate[kSwap],
                   kSwap ? "Bad UTF32 - out of range" : "UTF32 codepoint is out of range");
    if (out_len < 2) return 0;
    out[0] = Order16<kSwap>(Common::HighSurrogateOf(cpIn));
    out[1] = Order16<kSwap>(Common::LowSurrogateOf(cpIn));
    return 2;
}

template <bool kSwap> inline size_t EncodeUTF16(UTF32Unit cp, UTF16Unit* out, size_t out_len) {
    if (out_len == 0) return 0;
    if (cp > 0xFFFF) return EncodeUTF16Surrogate<kSwap>(cp, out, out_len);
    // Inside Convert this cannot fail: the UTF-8 decoder has already refused surrogates, and
    // UTF-32 units up to 0xFFFF take the plain path without being encoded. It guards direct calls
    // to the code-point routines.
    PLX_UNI_VERIFY(!IsSurrogate(cp), "false", kToUTF16[kSwap], "Bad UTF32 - surrogate code point");
    out[0] = Order16<kSwap>(static_cast<UTF16Unit>(cp));
    return 1;
}

// A lone high surrogate followed by anything but a low one is refused in both byte orders:
// combining it with an arbitrary unit would silently invent a different character.
template <bool kSwap>
inline size_t DecodeUTF16Surrogate(const UTF16Unit* in, size_t in_len, UTF32Unit* cp) {
    const UTF16Unit hiUnit = Order16<kSwap>(in[0]);
    // The caller must already know that in[0] is a surrogate, so only the upper end of the high
    // range is tested. The test precedes the length check: a final low surrogate raises, while a
    // final high one returns 0 as incomplete.
    PLX_UNI_VERIFY(hiUnit <= 0xDBFF, "hiUnit <= 0xDBFF", kFromUTF16Surrogate[kSwap],
                   "Bad UTF16 - leading low surrogate");
    if (in_len < 2) return 0;
    const UTF16Unit loUnit = Order16<kSwap>(in[1]);
    PLX_UNI_VERIFY(!((loUnit < 0xDC00) || (0xDFFF < loUnit)),
                   "!((loUnit < 0xDC00) || (0xDFFF < loUnit))", kFromUTF16Surrogate[kSwap],
                   "Bad UTF16 - missing low surrogate");
    *cp = JoinSurrogates(hiUnit, loUnit);
    return 2;
}

template <bool kSwap> inline size_t DecodeUTF16(const UTF16Unit* in, size_t in_len, UTF32Unit* cp) {
    if (in_len == 0) return 0;
    // The unit must be brought into host order before it is classified: a swapped 0x00D8 is really
    // the high surrogate 0xD800.
    const UTF16Unit u = Order16<kSwap>(in[0]);
    if (!IsSurrogate(u)) {
        *cp = u;
        return 1;
    }
    return DecodeUTF16Surrogate<kSwap>(in, in_len, cp);
}

// ---- bulk conversion: one loop shape, specialised per form ----

struct UTF8Form {
    using Unit = UTF8Unit;
    // IsPlain chooses its rule by the width of the units on each side.
    static constexpr int kBits = 8;
    // A byte of 0x80 or more comes back raw and is not a code point; it only tells IsPlain that
    // Decode is needed.
    static UTF32Unit Load(Unit u) { return u; }
    static Unit Store(UTF32Unit v) { return static_cast<Unit>(v); }
    static size_t Decode(const Unit* in, size_t n, UTF32Unit* cp) {
        return DecodeUTF8Multi(in, n, cp);
    }
    static size_t Encode(UTF32Unit cp, Unit* out, size_t n) { return EncodeUTF8(cp, out, n); }
};

template <bool kSwap> struct UTF16Form {
    using Unit = UTF16Unit;
    static constexpr int kBits = 16;
    static UTF32Unit Load(Unit u) { return Order16<kSwap>(u); }
    // The narrowing loses nothing, because Convert stores only values IsPlain has accepted, and
    // for a 16-bit target these are at most 0xFFFF.
    static Unit Store(UTF32Unit v) { return Order16<kSwap>(static_cast<Unit>(v)); }
    static size_t Decode(const Unit* in, size_t n, UTF32Unit* cp) {
        return DecodeUTF16<kSwap>(in, n, cp);
    }
    static size_t Encode(UTF32Unit cp, Unit* out, size_t n) {
        return EncodeUTF16<kSwap>(cp, out, n);
    }
};

// UTF-32 values are checked by the encoder of the target form.
template <bool kSwap> struct UTF32Form {
    using Unit = UTF32Unit;
    static constexpr int kBits = 32;
    static UTF32Unit Load(Unit u) { return Order32<kSwap>(u); }
    static Unit Store(UTF32Unit v) { return Order32<kSwap>(v); }
    // Neither this nor Encode looks at its length: the loop condition in Convert guarantees at
    // least one unit on both sides.
    static size_t Decode(const Unit* in, size_t n, UTF32Unit* cp) {
        *cp = Order32<kSwap>(in[0]);
        return 1;
    }
    static size_t Encode(UTF32Unit cp, Unit* out, size_t n) {
        out[0] = Order32<kSwap>(cp);
        return 1;
    }
};

// Values that go across as one unit without any check.
template <class In, class Out> constexpr bool IsPlain(UTF32Unit v) {
    // With UTF-8 on either side only ASCII has the same single-unit form. From UTF-16 to UTF-32
    // surrogates must go to the decoder to be paired. From UTF-32 to UTF-16 the whole 16-bit range
    // passes, surrogate values included.
    if constexpr (In::kBits == 8 || Out::kBits == 8)
        return v < 0x80;
    else if constexpr (In::kBits == 16)
        return !IsSurrogate(v);
    else
        return v <= 0xFFFF;
}

// i and o move only after a whole code point has been both read and written, so the reported
// counts always describe matching prefixes and a caller can resume at in + *in_read. If the
// decoder or encoder raises, neither count is stored.
template <class In, class Out>
void Convert(const typename In::Unit* in, size_t in_len, typename Out::Unit* out, size_t out_len,
             size_t* in_read, size_t* out_written) {
    size_t i = 0;
    size_t o = 0;
    while (i < in_len && o < out_len) {
        UTF32Unit v = In::Load(in[i]);
        if (IsPlain<In, Out>(v)) {
            out[o++] = Out::Store(v);
            ++i;
            continue;
        }
        UTF32Unit cp = 0;
        const size_t r = In::Decode(in + i, in_len - i, &cp);
        if (r == 0) break;
        const size_t w = Out::Encode(cp, out + o, out_len - o);
        // The decoded code point is dropped here without advancing i, so the next call decodes it
        // again into a fresh buffer.
        if (w == 0) break;
        i += r;
        o += w;
    }
    *in_read = i;
    *out_written = o;
}

// Converts the input in buffer-sized pieces and hands each to `append`. Empty input must return
// early, because a pass that writes nothing is taken as an error below.
template <class Append> void ToUTF16Chunks(const UTF8Unit* in, size_t in_len, Append append) {
    if (in_len == 0) return;
    constexpr size_t kChunk = 8192;
    UTF16Unit buf[kChunk];
    for (;;) {
        size_t read = 0, writeCount = 0;
        UTF8_to_UTF16Nat(in, in_len, buf, kChunk, &read, &writeCount);
        // An empty buffer has room for any code point, so writing nothing means the input ends
        // inside a sequence. For 41 E2 82 the first pass appends "A" and the second, starting at
        // E2, raises.
        PLX_UNI_VERIFY(writeCount > 0, "writeCount>0", "plx::Uni::ToUTF16Native",
                       "Incomplete Unicode at end of string");
        append(buf, writeCount);
        if (read == in_len) return;
        in += read;
        in_len -= read;
    }
}

// The UTF-8 size of well-formed UTF-16 (a surrogate pair gives 2 + 2 bytes).
size_t UTF8Size(const UTF16Unit* in, size_t n) {
    size_t size = 0;
    for (size_t i = 0; i < n; ++i) {
        const UTF16Unit u = in[i];
        // Counting each surrogate as 2 avoids looking for pairs: D83D DE00 gives 4, the length of
        // its UTF-8 form.
        size += u < 0x80 ? 1 : (u < 0x800 || IsSurrogate(u)) ? 2 : 3;
    }
    return size;
}

// Zero-initialised, so the pointers are null until InitConverters runs.
ConverterTable g_table{};

} // namespace

size_t CodePoint_to_UTF8_Multi(UTF32Unit cp, UTF8Unit* out, size_t out_len) {
    return EncodeUTF8(cp, out, out_len);
}
size_t CodePoint_from_UTF8_Multi(const UTF8Unit* in, size_t in_len, UTF32Unit* cp) {
    // DecodeUTF8Multi reads its first byte unconditionally, hence the test for empty input here.
    // The surrogate decoders below need the same guard, while DecodeUTF16 makes the test itself.
    return in_len == 0 ? 0 : DecodeUTF8Multi(in, in_len, cp);
}

size_t CodePoint_to_UTF16Nat(UTF32Unit cp, UTF16Unit* out, size_t out_len) {
    return EncodeUTF16<false>(cp, out, out_len);
}
size_t CodePoint_to_UTF16Nat_Surrogate(UTF32Unit cp, UTF16Unit* out, size_t out_len) {
    return EncodeUTF16Surrogate<false>(cp, out, out_len);
}
size_t CodePoint_from_UTF16Nat(const UTF16Unit* in, size_t in_len, UTF32Unit* cp) {
    return DecodeUTF16<false>(in, in_len, cp);
}
size_t CodePoint_from_UTF16Nat_Surrogate(const UTF16Unit* in, size_t in_len, UTF32Unit* cp) {
    return in_len == 0 ? 0 : DecodeUTF16Surrogate<false>(in, in_len, cp);
}
size_t CodePoint_to_UTF16Swp(UTF32Unit cp, UTF16Unit* out, size_t out_len) {
    return EncodeUTF16<true>(cp, out, out_len);
}
size_t CodePoint_to_UTF16Swp_Surrogate(UTF32Unit cp, UTF16Unit* out, size_t out_len) {
    return EncodeUTF16Surrogate<true>(cp, out, out_len);
}
size_t CodePoint_from_UTF16Swp(const UTF16Unit* in, size_t in_len, UTF32Unit* cp) {
    return DecodeUTF16<true>(in, in_len, cp);
}
size_t CodePoint_from_UTF16Swp_Surrogate(const UTF16Unit* in, size_t in_len, UTF32Unit* cp) {
    return in_len == 0 ? 0 : DecodeUTF16Surrogate<true>(in, in_len, cp);
}

// Stamps out the sixteen bulk converters. Nothing ties a name to its forms except the argument
// list, so the two must be kept in agreement.
#define PLX_UNI_DEFINE(name, InForm, OutForm)                                                      \
    void name(const InForm::Unit* in, size_t in_len, OutForm::Unit* out, size_t out_len,           \
              size_t* in_read, size_t* out_written) {                                              \
        Convert<InForm, OutForm>(in, in_len, out, out_len, in_read, out_written);                  \
    }
PLX_UNI_DEFINE(UTF8_to_UTF16Nat, UTF8Form, UTF16Form<false>)
PLX_UNI_DEFINE(UTF8_to_UTF16Swp, UTF8Form, UTF16Form<true>)
PLX_UNI_DEFINE(UTF8_to_UTF32Nat, UTF8Form, UTF32Form<false>)
PLX_UNI_DEFINE(UTF8_to_UTF32Swp, UTF8Form, UTF32Form<true>)
PLX_UNI_DEFINE(UTF16Nat_to_UTF8, UTF16Form<false>, UTF8Form)
PLX_UNI_DEFINE(UTF16Swp_to_UTF8, UTF16Form<true>, UTF8Form)
PLX_UNI_DEFINE(UTF32Nat_to_UTF8, UTF32Form<false>, UTF8Form)
PLX_UNI_DEFINE(UTF32Swp_to_UTF8, UTF32Form<true>, UTF8Form)
PLX_UNI_DEFINE(UTF16Nat_to_UTF32Nat, UTF16Form<false>, UTF32Form<false>)
PLX_UNI_DEFINE(UTF16Nat_to_UTF32Swp, UTF16Form<false>, UTF32Form<true>)
PLX_UNI_DEFINE(UTF16Swp_to_UTF32Nat, UTF16Form<true>, UTF32Form<false>)
PLX_UNI_DEFINE(UTF16Swp_to_UTF32Swp, UTF16Form<true>, UTF32Form<true>)
PLX_UNI_DEFINE(UTF32Nat_to_UTF16Nat, UTF32Form<false>, UTF16Form<false>)
PLX_UNI_DEFINE(UTF32Nat_to_UTF16Swp, UTF32Form<false>, UTF16Form<true>)
PLX_UNI_DEFINE(UTF32Swp_to_UTF16Nat, UTF32Form<true>, UTF16Form<false>)
PLX_UNI_DEFINE(UTF32Swp_to_UTF16Swp, UTF32Form<true>, UTF16Form<true>)
#undef PLX_UNI_DEFINE

void ToUTF16Native(const UTF8Unit* in, size_t in_len, std::string& out) {
    // `out` is cleared before the input is read, so `in` must not point into it. The reservation
    // is an upper bound: no UTF-8 sequence yields more units than it has bytes, and a unit takes
    // two bytes.
    out.clear();
    out.reserve(2 * in_len);
    ToUTF16Chunks(in, in_len, [&out](const UTF16Unit* units, size_t n) {
        out.append(reinterpret_cast<const char*>(units), 2 * n);
    });
}

void ToUTF16Native(const UTF8Unit* in, size_t in_len, std::u16string& out) {
    out.clear();
    out.reserve(in_len);
    ToUTF16Chunks(in, in_len, [&out](const UTF16Unit* units, size_t n) { out.append(units, n); });
}

void FromUTF16Native(const UTF16Unit* in, size_t in_len, std::string& out) {
    out.clear();
    if (in_len == 0) return;
    // Exact for well-formed input, so the appends below need no reallocation.
    out.reserve(UTF8Size(in, in_len));
    constexpr size_t kChunk = 16384;
    UTF8Unit buf[kChunk];
    for (;;) {
        size_t read = 0, writeCount = 0;
        UTF16Nat_to_UTF8(in, in_len, buf, kChunk, &read, &writeCount);
        // The buffer holds any single code point, so no output means that only a lone final high
        // surrogate is left. A pair that does not fit at the end of a chunk is simply taken up by
        // the next pass.
        PLX_UNI_VERIFY(writeCount > 0, "writeCount>0", "plx::Uni::FromUTF16Native",
                       "Incomplete Unicode at end of string");
        out.append(reinterpret_cast<const char*>(buf), writeCount);
        if (read == in_len) return;
        in += read;
        in_len -= read;
    }
}

void InitConverters() {
    // `nat` is the table index of the host's own byte order. On a little-endian host it is 1, so
    // utf16_to_utf32[1][0], little-endian in and big-endian out, becomes UTF16Nat_to_UTF32Swp.
    const int nat = kLittleEndianHost ? 1 : 0;
    const int swp = 1 - nat;
    ConverterTable& t = g_table;
    t.cp_to_utf16[nat] = CodePoint_to_UTF16Nat;
    t.cp_to_utf16[swp] = CodePoint_to_UTF16Swp;
    t.cp_to_utf16_surrogate[nat] = CodePoint_to_UTF16Nat_Surrogate;
    t.cp_to_utf16_surrogate[swp] = CodePoint_to_UTF16Swp_Surrogate;
    t.cp_from_utf16[nat] = CodePoint_from_UTF16Nat;
    t.cp_from_utf16[swp] = CodePoint_from_UTF16Swp;
    t.cp_from_utf16_surrogate[nat] = CodePoint_from_UTF16Nat_Surrogate;
    t.cp_from_utf16_surrogate[swp] = CodePoint_from_UTF16Swp_Surrogate;
    t.utf8_to_utf16[nat] = UTF8_to_UTF16Nat;
    t.utf8_to_utf16[swp] = UTF8_to_UTF16Swp;
    t.utf8_to_utf32[nat] = UTF8_to_UTF32Nat;
    t.utf8_to_utf32[swp] = UTF8_to_UTF32Swp;
    t.utf16_to_utf8[nat] = UTF16Nat_to_UTF8;
    t.utf16_to_utf8[swp] = UTF16Swp_to_UTF8;
    t.utf32_to_utf8[nat] = UTF32Nat_to_UTF8;
    t.utf32_to_utf8[swp] = UTF32Swp_to_UTF8;
    t.utf16_to_utf32[nat][nat] = UTF16Nat_to_UTF32Nat;
    t.utf16_to_utf32[nat][swp] = UTF16Nat_to_UTF32Swp;
    t.utf16_to_utf32[swp][nat] = UTF16Swp_to_UTF32Nat;
    t.utf16_to_utf32[swp][swp] = UTF16Swp_to_UTF32Swp;
    t.utf32_to_utf16[nat][nat] = UTF32Nat_to_UTF16Nat;
    t.utf32_to_utf16[nat][swp] = UTF32Nat_to_UTF16Swp;
    t.utf32_to_utf16[swp][nat] = UTF32Swp_to_UTF16Nat;
    t.utf32_to_utf16[swp][swp] = UTF32Swp_to_UTF16Swp;
    // Swapping the 32-bit unit 0x000020AC gives 0xAC200000: the swapped 16-bit value sits in the
    // upper half, which a little-endian host stores second.
    t.swapped_half_index = kLittleEndianHost ? 1 : 0;
}

const ConverterTable& GetConverterTable() {
    return g_table;
}

} // namespace plx::Uni
