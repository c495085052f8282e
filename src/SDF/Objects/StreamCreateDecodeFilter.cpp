/*
 * Builds one link of a stream's decoding chain: a filter name selects a decoder, which takes over
 * the input and becomes the new top. Parameters are read leniently through a small reader that
 * substitutes defaults, and the Flate and LZW decoders may get a predictor on top. Fax, JBIG2 and
 * JPEG 2000 decoding also consult the stream's own dictionary, and the crypt filter goes back to
 * the stored data. Two pieces of state outlive a call: the installed JPEG 2000 parameter provider,
 * shared by all threads, and a per-thread count of nested JBIG2 globals.
 */
#include "SDF/Objects/StreamCreateDecodeFilter.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Common/Exception.h"
#include "Filters/ASCII85Decode.h"
#include "Filters/ASCIIHexDecode.h"
#include "Filters/CCITTFaxDecode.h"
#include "Filters/DCTDecode.h"
#include "Filters/Filter.h"
#include "Filters/FlateDecode.h"
#include "Filters/JBIG2Decode.h"
#include "Filters/JPXDecode.h"
#include "Filters/LZMADecode.h"
#include "Filters/LZWDecode.h"
#include "Filters/PNGPredictorDecode.h"
#include "Filters/RunLengthDecode.h"
#include "Filters/TIFFPredictorDecode.h"
#include "Image/PNGImage.h"
#include "SDF/DocBase.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NameTable.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"

namespace plx::SDF {

namespace {

using Filters::Filter;

// Atomic because it may be read on decoding threads; null until a provider is installed.
std::atomic<JPXDecodeParamsProvider> g_jpx_params_provider{nullptr};

// A JBIG2Globals stream is decoded while its image's decoder is built; a globals stream
// that names JBIG2 globals of its own (itself, say) must not recurse without end.
constexpr int kMaxGlobalsNesting = 4;
// Counted per thread, so that images decoded in parallel do not use up each other's allowance.
thread_local int t_globals_nesting = 0;

// Holds one nesting level for the life of a scope. Four levels may be open at once; the fifth
// raises.
struct GlobalsNestingGuard {
    GlobalsNestingGuard() {
        // Checked before the increment: a constructor that raises gets no destructor call, so the
        // count must still be untouched here.
        PLX_VERIFY(t_globals_nesting < kMaxGlobalsNesting, "JBIG2Globals are nested too deeply");
        ++t_globals_nesting;
    }
    ~GlobalsNestingGuard() { --t_globals_nesting; }
};

// Reads the parameters of one decoder: a dictionary, or nothing (every default). A value
// of the wrong kind counts as missing.
class Parms {
public:
    // Only borrows the dictionary, which must outlive this reader. Null and other kinds both end
    // up as null here, and every lookup then yields the fallback.
    explicit Parms(const Obj* parms) : mp_dict(parms && parms->IsDict() ? parms : nullptr) {}

    bool IsDict() const { return mp_dict != nullptr; }
    const Obj* Find(PredefinedName key) const { return mp_dict ? mp_dict->FindObj(key) : nullptr; }
    int32_t Int(PredefinedName key, int32_t fallback) const {
        const Obj* value = Find(key);
        return value && value->IsNumber() ? ToInt32(value->GetNumber()) : fallback;
    }
    bool Bool(PredefinedName key, bool fallback) const {
        const Obj* value = Find(key);
        return value && value->IsBool() ? value->GetBool() : fallback;
    }

private:
    const Obj* mp_dict;
};

// A numeric entry of the stream's dictionary, or null.
const Obj* StreamNumber(const Obj* stream, PredefinedName key) {
    if (!stream || !stream->IsStream()) return nullptr;
    const Obj* value = stream->FindObj(key);
    return value && value->IsNumber() ? value : nullptr;
}

// `decode_parms` may be null, so it is dereferenced only after IsDict() has shown that it is a
// dictionary. The predictor goes above the decoder because it works on decompressed rows.
std::unique_ptr<Filter> WithPredictor(const Parms& parms, const Obj* decode_parms,
                                      std::unique_ptr<Filter> decoder) {
    if (!parms.IsDict()) return decoder;
    return StreamCreatePredictorFilter(*decode_parms, std::move(decoder));
}

// The initial values double as the fallbacks in ReadFaxParams, so changing one here changes what a
// missing entry means.
struct FaxParams {
    int32_t k = 0;
    bool end_of_line = false;
    bool byte_align = false;
    int32_t columns = 1728;
    int32_t rows = 0;
    bool end_of_block = true;
    bool black_is_1 = false;
    int32_t damaged_rows = 0;
};

// Reads the entries first and then lets the image's size correct them. A negative /Columns is
// replaced by a larger /Width, so -1 with a width of 600 gives 600; without a usable /Width it
// stays negative for the caller to reject.
FaxParams ReadFaxParams(const Parms& parms, const Obj* stream) {
    FaxParams fax;
    fax.k = parms.Int(e_K, fax.k);
    fax.end_of_line = parms.Bool(e_EndOfLine, fax.end_of_line);
    fax.byte_align = parms.Bool(e_EncodedByteAlign, fax.byte_align);
    fax.columns = parms.Int(e_Columns, fax.columns);
    fax.rows = parms.Int(e_Rows, fax.rows);
    fax.end_of_block = parms.Bool(e_EndOfBlock, fax.end_of_block);
    fax.black_is_1 = parms.Bool(e_BlackIs1, fax.black_is_1);
    fax.damaged_rows = parms.Int(e_DamagedRowsBeforeError, fax.damaged_rows);
    if (parms.Find(e_Columns) && fax.columns < 0) {
        if (const Obj* width = StreamNumber(stream, e_Width))
            fax.columns = std::max(fax.columns, ToInt32(width->GetNumber()));
    }
    // The image height counts only when /Rows is present, and the larger number wins: /Rows 100
    // with /Height 200 gives 200. Without /Rows the count stays 0 whatever the height.
    if (parms.Find(e_Rows)) {
        if (const Obj* height = StreamNumber(stream, e_Height))
            fax.rows = std::max(fax.rows, ToInt32(height->GetNumber()));
    }
    // A negative row count means as little as an absent one: the data decides.
    fax.rows = std::max(fax.rows, 0);
    return fax;
}

// Globals that are missing or not a stream are passed to the decoder as null, and a dimension that
// is not given is passed as 0.
std::unique_ptr<Filter> CreateJBIG2(const Parms& parms, std::unique_ptr<Filter> input,
                                    const Obj* stream) {
    std::unique_ptr<Filter> globals;
    const Obj* globals_obj = parms.Find(e_JBIG2Globals);
    if (globals_obj && globals_obj->IsStream()) {
        // Must be in place before the call below, which can come back into this function on the
        // same thread through the filters of the globals stream.
        GlobalsNestingGuard guard;
        globals = globals_obj->GetDecodedStream();
    }
    uint32_t width = 0, height = 0;
    if (stream && stream->IsStream()) {
        if (const Obj* w = stream->FindObj(e_Width)) width = ToUInt32(w->GetNumber());
        if (const Obj* h = stream->FindObj(e_Height)) height = ToUInt32(h->GetNumber());
    }
    return std::make_unique<Filters::JBIG2Decode>(std::move(input), std::move(globals), width,
                                                  height);
}

std::unique_ptr<Filter> CreateJPX(std::unique_ptr<Filter> input, const Obj* stream) {
    JPXDecodeParams params;
    // Loaded once, so that the test and the call see the same pointer.
    const JPXDecodeParamsProvider provider = g_jpx_params_provider.load();
    if (stream && provider) params = provider(*stream);
    return std::make_unique<Filters::JPXDecode>(std::move(input), params.components,
                                                params.bits_per_component, params.stripes);
}

// A stream with its own /Crypt filter is not decrypted by the document's default stream
// filter: it is read as stored and decrypted by the crypt filter that /Name gives, or left
// as stored for /Identity (the default).
std::unique_ptr<Filter> CreateCrypt(const Parms& parms, std::unique_ptr<Filter> input,
                                    const Obj* stream) {
    DocBase* doc = stream ? stream->GetDocBase() : nullptr;
    if (!doc || !doc->HasSecurityHandler()) return input;
    const Obj* name = parms.Find(e_Name);
    // The chain built so far is dropped, since decoding starts again from the stored bytes.
    input.reset();
    std::unique_ptr<Filter> stored = stream->GetRawStream(false);
    // A missing /Name or one of the wrong kind is treated like /Identity.
    if (!name || !name->IsName() || name->IsName(e_Identity)) return stored;
    // The object and generation numbers are handed on with the filter's name, as PDF decryption
    // can depend on them.
    return doc->CreateNamedDecryptionFilter(std::move(stored), stream->GetObjNum(),
                                            stream->GetGenNum(), name->GetName());
}

} // namespace

void SetJPXDecodeParamsProvider(JPXDecodeParamsProvider provider) {
    g_jpx_params_provider.store(provider);
}

// Tests the names one after another and returns from the first match; each decoder built takes
// `input` over. Abbreviations are accepted wherever the full name is, also outside inline images.
std::unique_ptr<Filter> StreamCreateDecodeFilter(const Obj& filter_name, const Obj* decode_parms,
                                                 std::unique_ptr<Filter> input, const Obj* stream) {
    // A filter entry that is no name names no decoder: the data passes as it is.
    if (!filter_name.IsName()) return input;
    const char* name = filter_name.GetName();
    const Parms parms(decode_parms);
    // The standard filters are predefined names, compared by identity.
    const auto is = [name](PredefinedName full, PredefinedName abbreviation) {
        return NameTable::Is(name, full) || NameTable::Is(name, abbreviation);
    };
    if (is(e_FlateDecode, e_Fl))
        return WithPredictor(parms, decode_parms,
                             std::make_unique<Filters::FlateDecode>(std::move(input)));
    // Compared by its text, unlike the names that go through NameTable::Is.
    if (std::strcmp(name, "_plxLZMA") == 0)
        return std::make_unique<Filters::LZMADecode>(std::move(input));
    if (is(e_ASCII85Decode, e_A85))
        return std::make_unique<Filters::ASCII85Decode>(std::move(input));
    if (is(e_ASCIIHexDecode, e_AHx))
        return std::make_unique<Filters::ASCIIHexDecode>(std::move(input));
    if (is(e_RunLengthDecode, e_RL))
        return std::make_unique<Filters::RunLengthDecode>(std::move(input));
    // A missing /ColorTransform reaches the decoder as -1, which keeps it apart from an explicit 0
    // or 1.
    if (is(e_DCTDecode, e_DCT))
        return std::make_unique<Filters::DCTDecode>(std::move(input),
                                                    parms.Int(e_ColorTransform, -1));
    if (is(e_CCITTFaxDecode, e_CCF)) {
        const FaxParams fax = ReadFaxParams(parms, stream);
        // Has to come before the casts below, where -1 would turn into 4294967295 columns.
        PLX_VERIFY_AS(fax.columns >= 0, "Columns >= 0", "CCITTFaxDecode Columns is negative");
        return std::make_unique<Filters::CCITTFaxDecode>(
            std::move(input), fax.k, fax.end_of_line, fax.byte_align,
            static_cast<uint32_t>(fax.columns), static_cast<uint32_t>(fax.rows), fax.end_of_block,
            fax.black_is_1, fax.damaged_rows);
    }
    if (is(e_LZWDecode, e_LZW)) {
        // Any value but 0 is the default, early change.
        const uint32_t early_change = parms.Int(e_EarlyChange, 1) != 0 ? 1 : 0;
        return WithPredictor(parms, decode_parms,
                             std::make_unique<Filters::LZWDecode>(std::move(input), early_change));
    }
    if (NameTable::Is(name, e_JBIG2Decode)) return CreateJBIG2(parms, std::move(input), stream);
    if (NameTable::Is(name, e_JPXDecode)) return CreateJPX(std::move(input), stream);
    if (NameTable::Is(name, e_Crypt)) return CreateCrypt(parms, std::move(input), stream);
    if (std::strcmp(name, "PNGCompress") == 0)
        return Img::PNGImage(std::move(input)).GetImageData();
    PLX_RAISE("Unknown filter");
}

// Also called by WithPredictor for Flate and LZW data. A /Predictor that is missing or not a
// number reads as 1 and so adds no filter.
std::unique_ptr<Filter> StreamCreatePredictorFilter(const Obj& decode_parms,
                                                    std::unique_ptr<Filter> input) {
    const Parms parms(&decode_parms);
    const int32_t predictor = parms.Int(e_Predictor, 1);
    const bool tiff = predictor == 2;
    // Any other number (none, 1, or one no predictor has) reads the data as it is, rather
    // than losing the stream (a page's whole content, say).
    if (!tiff && !(predictor >= 10 && predictor <= 15)) return input;
    // With none of these entries present a row is 1 column of 1 component of 8 bits, that is one
    // byte of data.
    const int64_t columns = parms.Int(e_Columns, 1);
    const int64_t colors = parms.Int(e_Colors, 1);
    const int64_t bits = parms.Int(e_BitsPerComponent, 8);
    if (tiff)
        return std::make_unique<Filters::TIFFPredictorDecode>(std::move(input), columns, colors,
                                                              bits);
    return std::make_unique<Filters::PNGPredictorDecode>(std::move(input), columns, colors, bits);
}

} // namespace plx::SDF
