#include "PDF/Content/ElementReaderImpl.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Common/Exception.h"
#include "Filters/DecodeLimit.h"
#include "Filters/Filter.h"
#include "Filters/FilterReader.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/GStateImpl.h"
#include "PDF/Color/RenderingIntent.h"
#include "SDF/Objects/CharClass.h"
#include "SDF/DocBase.h"
#include "SDF/IssueRecorder.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/Objects/StreamCreateDecodeFilter.h"

namespace plx::PDF {

namespace {

enum class InlineKey { e_other, e_W, e_H, e_BPC, e_CS, e_D, e_DP, e_F, e_IM, e_I, e_Intent };

InlineKey InlineKeyOf(const char* key) {
    struct Entry {
        const char* full;
        const char* abbreviated;
        InlineKey key;
    };
    static constexpr Entry kKeys[] = {
        {"Width", "W", InlineKey::e_W},
        {"Height", "H", InlineKey::e_H},
        {"BitsPerComponent", "BPC", InlineKey::e_BPC},
        {"ColorSpace", "CS", InlineKey::e_CS},
        {"Decode", "D", InlineKey::e_D},
        {"DecodeParms", "DP", InlineKey::e_DP},
        {"Filter", "F", InlineKey::e_F},
        {"ImageMask", "IM", InlineKey::e_IM},
        {"Interpolate", "I", InlineKey::e_I},
        {"Intent", nullptr, InlineKey::e_Intent},
    };
    for (const Entry& e : kKeys)
        if (std::strcmp(key, e.full) == 0 ||
            (e.abbreviated && std::strcmp(key, e.abbreviated) == 0))
            return e.key;
    return InlineKey::e_other;
}

// Components of the colour spaces an inline dictionary may name itself; 0 for any other
// name.
int32_t InlineSpaceComponents(const char* name) {
    if (!std::strcmp(name, "DeviceGray") || !std::strcmp(name, "G")) return 1;
    if (!std::strcmp(name, "DeviceRGB") || !std::strcmp(name, "RGB")) return 3;
    if (!std::strcmp(name, "DeviceCMYK") || !std::strcmp(name, "CMYK")) return 4;
    if (!std::strcmp(name, "Indexed") || !std::strcmp(name, "I")) return 1;
    return 0;
}

// Components of a /ColorSpace resource (a name or an array named by its first element).
int32_t ResourceSpaceComponents(const SDF::Obj* space) {
    const SDF::Obj* first = space->IsArray() ? space->GetAt(0) : space;
    const char* name = first->GetName();
    if (!std::strcmp(name, "DeviceGray") || !std::strcmp(name, "Indexed") ||
        !std::strcmp(name, "CalGray") || !std::strcmp(name, "Separation"))
        return 1;
    if (!std::strcmp(name, "DeviceRGB") || !std::strcmp(name, "CalRGB") ||
        !std::strcmp(name, "Lab"))
        return 3;
    if (!std::strcmp(name, "DeviceCMYK")) return 4;
    if (!std::strcmp(name, "ICCBased"))
        return SDF::ToInt32(space->GetAt(1)->Get(SDF::e_N).Value()->GetNumber());
    if (!std::strcmp(name, "DeviceN")) return static_cast<int32_t>(space->GetAt(1)->Size());
    return 1;
}

// Decoders that read their input while they are made (the image's header).
bool ReadsInputAsMade(const char* name) {
    return std::strcmp(name, "JPXDecode") == 0 || std::strcmp(name, "PNGCompress") == 0;
}

// The content's input while an inline image's samples are read, and after them. It keeps a
// copy of what the decoders take, so that samples found damaged can end at the EI among
// them; the bytes after that EI are handed out again, before the rest of the content. While
// the samples are read, the end of one part of /Contents is not the end of the samples: they
// go on in the next part. Owns the content's input; passes its windows on as they are.
class InlineDataInput final : public Filters::Filter {
public:
    // Gives the input of the next part of the content, or null when none follows.
    using NextPart = std::function<std::unique_ptr<Filters::Filter>()>;

    // The copy is given up past this many bytes: the image then ends where its decoders
    // stopped.
    static constexpr size_t kMaxRecorded = size_t(1) << 24;

    explicit InlineDataInput(std::unique_ptr<Filters::Filter> content)
        : Filter(std::move(content)) {}

    // The content's input (`content`, which this filter then wraps, taking it over).
    static InlineDataInput& Around(std::unique_ptr<Filters::Filter>& content) {
        if (auto* input = dynamic_cast<InlineDataInput*>(content.get())) return *input;
        auto wrapped = std::make_unique<InlineDataInput>(std::move(content));
        InlineDataInput& input = *wrapped;
        content = std::move(wrapped);
        return input;
    }

    const char* GetName() const override { return "InlineDataInput"; }
    uint8_t* Begin() override {
        return Replaying() ? m_replay.data() + m_replay_at : GetAttachedFilter()->Begin();
    }
    size_t Size() override {
        if (Replaying()) return m_replay.size() - m_replay_at;
        size_t n = GetAttachedFilter()->Size();
        while (n == 0 && m_next_part) {
            std::unique_ptr<Filters::Filter> next = m_next_part();
            if (!next) break;
            AttachFilter(std::move(next));
            n = GetAttachedFilter()->Size();
        }
        return n;
    }
    void Consume(size_t n) override {
        if (m_recording && n != 0) {
            if (m_recorded.size() + n > kMaxRecorded) {
                m_recording = m_complete = false;
            } else {
                const uint8_t* used = Begin();
                m_recorded.insert(m_recorded.end(), used, used + n);
            }
        }
        if (Replaying())
            m_replay_at += n;
        else
            GetAttachedFilter()->Consume(n);
        m_count += n;
    }
    uint64_t Count() const override { return m_count; }
    uint64_t SetCount(uint64_t n) override { return std::exchange(m_count, n); }
    void Flush() override {
        if (!Replaying()) GetAttachedFilter()->Flush();
    }
    bool IsInputFilter() const override { return true; }

    // Until the next call, the attached input's end is followed by what `next_part` gives
    // (nothing when it is empty).
    void ContinueWith(NextPart next_part) { m_next_part = std::move(next_part); }
    // From here on what is consumed is kept.
    void StartRecording() {
        m_recorded.clear();
        m_recording = m_complete = true;
    }
    // Ends the copy. With `resume`, when the copy holds an EI that ends a token, what
    // follows that EI is read again next; true then.
    bool StopRecording(bool resume) {
        const bool complete = m_recording && m_complete;
        m_recording = false;
        if (!resume || !complete) return false;
        const size_t n = m_recorded.size();
        for (size_t i = 0; i + 1 < n; ++i) {
            if (m_recorded[i] != 'E' || m_recorded[i + 1] != 'I') continue;
            if (i + 2 < n && !SDF::CharClass::EndsToken(m_recorded[i + 2])) continue;
            m_replay.erase(m_replay.begin(),
                           m_replay.begin() + static_cast<std::ptrdiff_t>(m_replay_at));
            m_replay.insert(m_replay.begin(),
                            m_recorded.begin() + static_cast<std::ptrdiff_t>(i + 2),
                            m_recorded.end());
            m_replay_at = 0;
            return true;
        }
        return false;
    }

protected:
    size_t Process() override { return 0; }

private:
    bool Replaying() const { return m_replay_at < m_replay.size(); }

    std::vector<uint8_t> m_recorded;
    std::vector<uint8_t> m_replay;
    size_t m_replay_at = 0;
    uint64_t m_count = 0;
    NextPart m_next_part;
    bool m_recording = false;
    bool m_complete = false;
};

// True when white space and EI come next within the reader's window: decoders that stopped
// there took the samples and no more.
bool EIFollows(Filters::FilterReader& stream) {
    if (stream.Peek() < 0) return false;
    const uint8_t* p = stream.Current();
    const uint8_t* end = stream.End();
    while (p != end && SDF::CharClass::IsWhite(*p)) ++p;
    return end - p >= 2 && p[0] == 'E' && p[1] == 'I';
}

// Reads the content up to and past the next EI that ends a token; false when the content
// ends first.
bool SkipPastEI(Filters::FilterReader& stream) {
    for (int prev = -1, c = stream.Get(); c >= 0; prev = c, c = stream.Get()) {
        if (prev != 'E' || c != 'I') continue;
        const int next = stream.Peek();
        if (next < 0 || SDF::CharClass::EndsToken(static_cast<uint8_t>(next))) return true;
    }
    return false;
}

bool IsStandardInlineFilter(const char* name) {
    static constexpr const char* kNames[] = {
        "FlateDecode",     "Fl", "ASCIIHexDecode", "AHx", "ASCII85Decode", "A85",
        "RunLengthDecode", "RL", "CCITTFaxDecode", "CCF", "DCTDecode",     "DCT",
    };
    for (const char* n : kNames)
        if (std::strcmp(name, n) == 0) return true;
    return false;
}

} // namespace

bool ElementReaderImpl::InlineImage() {
    ElementBuilderImpl& el = *mp_element;
    int32_t width = -1, height = -1, bpc = -1, comps = 1;
    bool image_mask = false, interpolate = false;
    int32_t intent = el.State().GetRenderingIntent();
    size_t cs_index = 0, decode_index = 0; // 0: none (a value is never at index 0)
    SDF::Obj* decode_parms = nullptr;
    SDF::Obj* filter = nullptr;

    const size_t sz = m_operand_stack.size();
    for (size_t index = 0; index < sz; index += 2) {
        const InlineKey key = InlineKeyOf(m_operand_stack[index]->GetName());
        if (key == InlineKey::e_other) continue;
        PLX_VERIFY_AS(index + 1 != sz, "index != sz", "Invalid inline image dictionary.");
        SDF::Obj* value = m_operand_stack[index + 1];
        switch (key) {
        case InlineKey::e_W:
            width = SDF::ToInt32(value->GetNumber());
            break;
        case InlineKey::e_H:
            height = SDF::ToInt32(value->GetNumber());
            break;
        case InlineKey::e_BPC:
            bpc = SDF::ToInt32(value->GetNumber());
            break;
        case InlineKey::e_CS:
            cs_index = index + 1;
            break;
        case InlineKey::e_D:
            decode_index = index + 1;
            break;
        case InlineKey::e_DP:
            decode_parms = value;
            break;
        case InlineKey::e_F:
            filter = value;
            break;
        case InlineKey::e_IM:
            image_mask = value->GetBool();
            bpc = 1;
            break;
        case InlineKey::e_I:
            interpolate = value->GetBool();
            break;
        case InlineKey::e_Intent:
            intent = RenderingIntentFromName(value->GetName());
            break;
        case InlineKey::e_other:
            break;
        }
    }
    PLX_VERIFY_AS(width >= 0, "width>=0", "Inline image is missing W");
    PLX_VERIFY_AS(height >= 0, "height>=0", "Inline image is missing H");
    PLX_VERIFY_AS(bpc > 0, "bpc>0", "Inline image is missing BPC");

    SDF::Obj* res_cs = nullptr;
    if (image_mask) {
        comps = 1;
    } else if (cs_index == 0) {
        comps = 3;
    } else {
        const SDF::Obj* cs = m_operand_stack[cs_index];
        const char* name = (cs->IsArray() ? cs->GetAt(0) : cs)->GetName();
        comps = InlineSpaceComponents(name);
        if (comps == 0) {
            res_cs = m_resources.GetColorSpace(name, true);
            comps = ResourceSpaceComponents(res_cs);
        }
    }
    // Every check is made before the first sample byte is read; now the objects the
    // element keeps leave the stack.
    SDF::OwnedObj owned_cs;
    SDF::OwnedObj owned_decode;
    if (cs_index != 0 && !res_cs) owned_cs.reset(TakeAt(cs_index));
    if (decode_index != 0) owned_decode.reset(TakeAt(decode_index));

    // The byte after ID, whatever it is; the samples start behind it.
    m_stream.Get();
    m_stream.Flush();

    const bool has_filter =
        filter && (filter->IsName() || (filter->IsArray() && filter->Size() != 0));
    std::unique_ptr<Filters::Filter> chain;
    if (has_filter) {
        const bool record = mp_docbase && mp_docbase->GetIssueLevel() != 0;
        const auto check = [&](const SDF::Obj* name_obj, const char* cond) {
            const char* name = name_obj->GetName();
            if (record) {
                if (!std::strcmp(name, "LZWDecode") || !std::strcmp(name, "LZW"))
                    mp_docbase->GetIssueRecorder().AddObjIssue(SDF::e_issue_inline_image_lzw,
                                                               mp_contents);
                else if (!IsStandardInlineFilter(name))
                    mp_docbase->GetIssueRecorder().AddObjIssue(SDF::e_issue_inline_image_filter,
                                                               mp_contents);
            }
            PLX_VERIFY_AS(std::strcmp(name, "JBIG2Decode") != 0, cond,
                          "JBIG2 filter is not allowed for inline images.");
            // The content's input is lent to the chain once it is made: a decoder that
            // reads its input as it is made would find none.
            PLX_VERIFY_AS(!ReadsInputAsMade(name), "!ReadsInputAsMade(name)",
                          "%s filter is not allowed for inline images.", name);
        };
        if (filter->IsName()) {
            check(filter, "strcmp(inline_filter->GetName(), \"JBIG2Decode\")");
            chain = SDF::StreamCreateDecodeFilter(*filter, decode_parms, nullptr, nullptr);
        } else {
            const size_t n = filter->Size();
            PLX_VERIFY_AS(!decode_parms || decode_parms->Size() == n,
                          "inline_filter_params->Size() == inline_filter->Size()",
                          "DP doesn't match filters");
            for (size_t i = 0; i < n; ++i) {
                const SDF::Obj* name = filter->GetAt(i);
                check(name, "strcmp(fname->GetName(), \"JBIG2Decode\")");
                const SDF::Obj* parms = decode_parms ? decode_parms->GetAt(i) : nullptr;
                chain = SDF::StreamCreateDecodeFilter(*name, parms, std::move(chain), nullptr);
            }
        }
    }
    // The samples are read through the content's input, which goes on into the next part
    // of /Contents where one part ends inside them or before their EI.
    InlineDataInput& input = InlineDataInput::Around(m_filters.back());
    SetInput(m_filters.back().get());
    if (m_part_count != 0 && m_filters.size() == 1)
        input.ContinueWith([this] { return OpenNextContentPart(); });
    struct PartsEnd {
        InlineDataInput& input;
        ~PartsEnd() { input.ContinueWith(nullptr); }
    } parts_end{input};

    // Filters that leave the data as it is (a crypt filter: the content is decrypted
    // already) make no chain.
    if (!chain) {
        el.SetInlineImage(width, height, bpc, comps, m_stream, res_cs, std::move(owned_cs), nullptr,
                          std::move(owned_decode), image_mask, interpolate, intent);
    } else {
        // The content's own input is lent to the chain while the samples are read and
        // comes back, on failure too, standing right after the bytes the chain used.
        input.StartRecording();
        Filters::Filter* bottom = chain->GetSourceFilter();
        bottom->AttachFilter(std::move(m_filters.back()));
        const auto give_back = [&] {
            m_filters.back() = bottom->ReleaseAttachedFilter();
            SetInput(m_filters.back().get());
        };
        // Decoders that fail, or that read to the end of the content (data without its end
        // mark), ran on past their samples into the EI and the operators after it: unless an
        // EI comes next, the samples end at the first EI they took, as when no decoder tells
        // where the data ends; failed decoders that took no EI leave the content at the next
        // one. Answers what was done, or null.
        const auto end_at_ei = [&](bool damaged) -> const char* {
            const bool ran_out = m_stream.Peek() < 0;
            const bool ran_on = (damaged || ran_out) && !EIFollows(m_stream);
            if (input.StopRecording(ran_on)) {
                // The window looked at is dropped unread: the bytes after that EI come first.
                SetInput(m_filters.back().get());
                return damaged ? "An inline image's compressed data is damaged; its samples end "
                                 "at the EI within it"
                               : "An inline image's data has no end mark; its samples end at "
                                 "the EI within it";
            }
            if (!ran_on || ran_out || !SkipPastEI(m_stream)) return nullptr;
            return "An inline image's compressed data is damaged; the content is read on "
                   "after the next EI";
        };
        bool damaged = false;
        try {
            Filters::FilterReader reader(chain.get());
            el.SetInlineImage(width, height, bpc, comps, reader, res_cs, std::move(owned_cs),
                              nullptr, std::move(owned_decode), image_mask, interpolate, intent);
            // The decoders' own end of data ends the image; what they make beyond the
            // samples is dropped, within the library's bound on decoded data.
            const uint64_t limit = Filters::GetMaxDecodedSize();
            uint64_t dropped = 0;
            for (;;) {
                dropped += reader.Available();
                PLX_VERIFY(dropped <= limit, "Decoded data exceeds the limit of %llu bytes",
                           static_cast<unsigned long long>(limit));
                reader.Advance(reader.Available());
                if (reader.NextWindow() == 0) break;
            }
            reader.Flush();
            for (Filters::Filter* f = chain->GetAttachedFilter(); f; f = f->GetAttachedFilter())
                f->Flush();
            for (const Filters::Filter* f = chain.get(); f && f != &input;
                 f = f->GetAttachedFilter())
                damaged = damaged || f->EndedOnDamage();
        } catch (...) {
            give_back();
            end_at_ei(true);
            throw;
        }
        give_back();
        if (const char* done = end_at_ei(damaged)) {
            AddNoteOnce({ContentNote::e_read_around, done});
            return false;
        }
    }

    // EI normally follows the samples after one white-space byte; data that runs straight
    // into EI loses nothing, and an EI still in the stream is read as a no-op operator.
    const int next = m_stream.Peek();
    // Samples that run to the end of the content had no EI after them: they took along
    // whatever the content held after the image.
    if (next < 0) AddNote(ContentNote::Cut(CurrentContent(), "an inline image has no EI"));
    if (next < 0 || SDF::CharClass::EndsToken(static_cast<uint8_t>(next))) {
        m_stream.Get();
    } else if (next == 'E') {
        m_stream.Get();
        m_stream.Get();
    } else if (next == 'I') {
        m_stream.Get();
    }
    return false;
}

} // namespace plx::PDF
