#include "SDF/Read/XRefRebuilderImpl.h"

#include <cstring>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "SDF/Objects/AssocIndirectVst.h"
#include "SDF/Objects/CharClass.h"
#include "SDF/Objects/Dict.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/FileStream.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NameTable.h"
#include "SDF/Objects/Null.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Read/ObjHeaderIndex.h"
#include "SDF/Read/ObjParser.h"
#include "SDF/Read/ObjStmCache.h"
#include "SDF/Read/ObjStmParser.h"
#include "SDF/Objects/StreamEnd.h"

namespace plx::SDF {

namespace {

bool StartsWith(const char* token, const char* prefix) {
    return std::strncmp(token, prefix, std::strlen(prefix)) == 0;
}

// A lookup in a dictionary read during the scan; a failure counts as no entry.
Obj* FindQuietly(Obj& dict, PredefinedName key) {
    try {
        return dict.FindObj(key);
    } catch (const Common::Exception&) {
        return nullptr;
    }
}

// A catalog as the scan reads it: a direct dictionary of /Type /Catalog.
bool IsCatalog(Obj& value) {
    if (value.IsIndirect() || !value.IsDict()) return false;
    const Obj* type = FindQuietly(value, e_Type);
    return type && !type->IsIndirect() && type->IsName(e_Catalog);
}

// An object number from a header or reference: a signed 32-bit number taken as unsigned,
// so that negative numbers are refused as too large.
uint32_t ObjNumber(const Obj* obj) {
    return static_cast<uint32_t>(ToInt32(obj->GetNumber()));
}

} // namespace

XRefRebuilderImpl::XRefRebuilderImpl(DocImpl& doc) : Parser(&doc), m_doc(doc) {
    m_debris_as_null = true;
}

XRefRebuilderImpl::~XRefRebuilderImpl() {
    ClearStack();
    m_stream.SetFilter(nullptr);
}

void XRefRebuilderImpl::Rebuild() {
    m_doc.GetXRef().Clear();
    m_stream_owner = m_doc.CreateInputIterator();
    PLX_VERIFY_AS(m_stream_owner && m_stream_owner->CanSeek() && m_stream_owner->IsInputFilter(),
                  "m_stream_owner.get() && m_stream_owner->CanSeek() && "
                  "m_stream_owner->IsInputFilter()",
                  "The input filter is not seekable");
    m_stream_owner->Seek(0, Filters::Filter::e_begin);
    m_stream.SetFilter(m_stream_owner.get());
    // A file whose header is damaged is scanned all the same, from its first byte: its
    // objects may still make a document. When they do not, the missing header is what the
    // open reports.
    m_header_found = true;
    try {
        SkipHeader();
    } catch (const Common::Exception&) {
        m_header_found = false;
        m_stream.Seek(0, Filters::Filter::e_begin);
    }
    try {
        Scan();
    } catch (const Common::Exception&) {
        // What was found so far makes the table.
    }
    ClearStack();
    FindSwallowedObjects();
    Finish();
    if (!m_header_found && !m_catalog_found) {
        Obj* trailer = m_doc.GetTrailer();
        if (!trailer || !FindQuietly(*trailer, e_Root)) PLX_RAISE("Header not found");
    }
}

void XRefRebuilderImpl::ReadToKeyword() {
    ClearStack();
    m_max_nesting = 0;
    m_positions.clear();
    for (;;) {
        SkipSpaceAndComments(m_stream);
        m_positions.push_back(m_stream.Tell());
        if (!GetObj()) return;
    }
}

void XRefRebuilderImpl::Scan() {
    bool pending = false;
    for (;;) {
        if (!pending) {
            const int64_t before = m_stream.Tell();
            try {
                ReadToKeyword();
            } catch (const Common::Exception&) {
                // Debris between objects: go on behind it.
                if (m_stream.Tell() == before) m_stream.Get();
                continue;
            }
        }
        pending = false;
        const char* keyword = GetToken();
        if (keyword[0] == '\0') return;
        if (StartsWith(keyword, "startxref")) {
            ClearStack();
            const int64_t after = m_stream.Tell();
            try {
                GetObj();
            } catch (const Common::Exception&) {
                // Debris where the offset stood: the scan goes on behind the keyword.
                m_stream.Seek(after, Filters::Filter::e_begin);
            }
        } else if (StartsWith(keyword, "xref")) {
            SkipXRefTable();
        } else if (StartsWith(keyword, "trailer")) {
            ReadTrailer();
        } else if (StartsWith(keyword, "obj")) {
            // The header is the two numbers right before the keyword; anything before them
            // is debris of a damaged object.
            const size_t size = m_operand_stack.size();
            if (TopTwoAreNumbers()) {
                const uint32_t num = ObjNumber(m_operand_stack[size - 2]);
                const uint32_t gen = ToUInt32(m_operand_stack[size - 1]->GetNumber()) & 0xFFFF;
                pending = ReadDefinition(num, gen, m_positions[size - 2]);
            }
        }
    }
}

void XRefRebuilderImpl::ReadTrailer() {
    const int64_t after = m_stream.Tell();
    // A damaged hexadecimal string (an /ID) is passed over the second time, as the loading
    // of a damaged object does: the trailer may be the only one that names the catalog.
    for (const bool pass_bad_hex : {false, true}) {
        ClearStack();
        m_stream.Seek(after, Filters::Filter::e_begin);
        const PassingBadHex passing(*this, pass_bad_hex);
        try {
            GetObj();
            FoundTrailer(nullptr);
            return;
        } catch (const Common::Exception&) {
        }
    }
    // Debris where the dictionary stood: the scan goes on behind the keyword, as it goes on
    // behind debris between objects, rather than end with the objects after it unfound.
    ClearStack();
    m_stream.Seek(after, Filters::Filter::e_begin);
}

bool XRefRebuilderImpl::ReadDefinition(uint32_t num, uint32_t gen, int64_t pos) {
    for (;;) {
        m_headers_met.insert(num);
        // Object 0 heads the free list: a definition of it is damage.
        if (num == 0 || num >= XRefTable::kMaxRebuildObjNum) {
            SkipToEndObj();
            return false;
        }
        XRefResize(num);
        try {
            ReadToKeyword();
        } catch (const Common::Exception&) {
            SkipToEndObj();
            return false;
        }
        const char* keyword = GetToken();
        const size_t size = m_operand_stack.size();
        if (StartsWith(keyword, "stream")) {
            if (size == 1 && m_operand_stack.back()->IsDict() &&
                !m_operand_stack.back()->IsIndirect()) {
                ReadStream(num, gen, pos);
                return false;
            }
            // Not a stream object: step over its data all the same.
            const int64_t data = m_stream.Tell();
            uint64_t ignored = 0;
            if (!FindStreamEnd(m_stream, data, ignored))
                m_stream.Seek(data, Filters::Filter::e_begin);
            return false;
        }
        if (StartsWith(keyword, "obj") && size >= 3 && TopTwoAreNumbers()) {
            // The value ran into the next object's header: "endobj" is missing.
            RecordEntry(num, gen, pos, nullptr);
            num = ObjNumber(m_operand_stack[size - 2]);
            gen = ToUInt32(m_operand_stack[size - 1]->GetNumber()) & 0xFFFF;
            pos = m_positions[size - 2];
            continue;
        }
        // "endobj", or another keyword the object loader accepts as well. A keyword of the
        // file's structure right after the value (a missing "endobj") is handled next.
        if (size >= 1) {
            if (!m_header_found && !m_catalog_found)
                m_catalog_found = IsCatalog(*m_operand_stack[0]);
            RecordEntry(num, gen, pos, nullptr);
        }
        return StartsWith(keyword, "trailer") || StartsWith(keyword, "xref") ||
               StartsWith(keyword, "startxref");
    }
}

void XRefRebuilderImpl::ReadStream(uint32_t num, uint32_t gen, int64_t pos) {
    if (m_stream.Get() == '\r' && m_stream.Peek() == '\n') m_stream.Get();
    const int64_t data = m_stream.Tell();
    std::unique_ptr<Dict> dict(static_cast<Dict*>(m_operand_stack.back()));
    m_operand_stack.pop_back();
    std::unique_ptr<FileStream> stream = std::make_unique<FileStream>(
        std::move(dict), static_cast<uint64_t>(data), num, static_cast<uint16_t>(gen), false);
    uint64_t length = 0;
    if (!FindStreamEnd(m_stream, data, length)) {
        // No "endstream" follows: the object keeps the /Length it gives, and the scan goes
        // on in its data, which may hold the objects that follow.
        m_stream.Seek(data, Filters::Filter::e_begin);
        RecordEntry(num, gen, pos, nullptr);
        return;
    }

    // An unfiltered stream takes the length found; a filtered one is read again from the
    // file when used.
    const bool kept = FindQuietly(*stream, e_Filter) == nullptr;
    if (kept) stream->PutNumber(e_Length, static_cast<double>(length));

    const Obj* type = FindQuietly(*stream, e_Type);
    const bool is_name = type && type->IsName();
    if (is_name && NameTable::Is(type->GetName(), e_XRef)) {
        Obj* raw = stream.get();
        Push(stream.release());
        if (FoundTrailer(raw == m_operand_stack.back() ? nullptr : raw)) {
            m_doc.SetUsesXRefStreams(true);
            return;
        }
        stream.reset(static_cast<FileStream*>(m_operand_stack.back()));
        m_operand_stack.pop_back();
    } else if (is_name && NameTable::Is(type->GetName(), e_ObjStm)) {
        ReadObjStm(num, gen, pos, std::move(stream));
        return;
    }
    RecordEntry(num, gen, pos, kept ? stream.release() : nullptr);
}

void XRefRebuilderImpl::ReadObjStm(uint32_t num, uint32_t gen, int64_t pos,
                                    std::unique_ptr<FileStream> stream) {
    XRefTable& xref = m_doc.GetXRef();
    ObjParser& loader = *m_doc.GetObjParser();
    // One object stream that cannot be read loses its own objects only.
    try {
        if (Indirect* slot = xref.GetEntry(num)) {
            // The number is taken, so its entry cannot lead to this stream later: its
            // objects are read now, while it is at hand (after those of an earlier object
            // stream of the same number).
            LoadDeferred(num);
            AssocIndirectVst::Associate(*stream, slot);
            EnterCompressedObjects(num, ObjStmParser::ReadIndex(*stream, m_doc)->pairs);
            loader.LoadCompressedObjects(*stream, true);
            return;
        }
        // Only the index is read now; each object is parsed when it is used, as in a file
        // opened through its cross-reference data.
        Indirect* entry =
            xref.Insert(num, std::make_unique<Indirect>(&m_doc, stream.release(),
                                                        static_cast<uint64_t>(pos), num, gen,
                                                        Indirect::e_in_use, true));
        const std::vector<uint32_t>* pairs = nullptr;
        try {
            pairs = &loader.IndexObjStm(*entry).pairs;
        } catch (const Common::Exception&) {
            // Encrypted data cannot be read before the scan has found how to decrypt it.
            m_doc.GetUnreadObjStms().push_back(num);
            return;
        }
        m_deferred.insert(num);
        EnterCompressedObjects(num, *pairs);
    } catch (const Common::Exception&) {
    }
}

void XRefRebuilderImpl::ReadUnreadObjStms(DocImpl& doc, const std::vector<uint32_t>& stms) {
    XRefTable& xref = doc.GetXRef();
    for (const uint32_t stm_num : stms) {
        try {
            Indirect* stm = stm_num < xref.Size() ? xref.GetEntry(stm_num) : nullptr;
            if (!stm || !stm->IsStream()) continue;
            const ObjStmIndex& index = doc.GetObjParser()->IndexObjStm(*stm);
            for (size_t i = 0; i < index.Count(); ++i) {
                const uint32_t num = index.pairs[2 * i];
                // A pair naming object 0 ends what the stream can give.
                if (num == 0) break;
                xref.GrowForRebuild(num);
                Indirect* slot = xref.GetEntry(num);
                if (!slot) {
                    xref.Insert(num, std::make_unique<Indirect>(&doc, nullptr, stm_num, num,
                                                                static_cast<uint32_t>(i),
                                                                Indirect::e_compressed, false));
                    continue;
                }
                // Only numbers that nothing else defines take these objects: a free entry
                // made by the finish, or a placeholder for a reference not used yet.
                const bool placeholder = slot->GetEntryType() == Indirect::e_in_use &&
                                         slot->GetOffset() == UINT64_MAX && !slot->IsLoaded();
                if (!slot->IsFree() && !placeholder) continue;
                slot->SetEntryType(Indirect::e_compressed);
                slot->SetOffset(stm_num);
                slot->SetSecondNum(static_cast<uint32_t>(i));
            }
        } catch (const Common::Exception&) {
            // This stream gives nothing more; the others are read all the same.
        }
    }
    FillFreeEntries(doc);
}

void XRefRebuilderImpl::EnterCompressedObjects(uint32_t stm_num,
                                               const std::vector<uint32_t>& pairs) {
    XRefTable& xref = m_doc.GetXRef();
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const uint32_t num = pairs[i];
        PLX_VERIFY_AS(num > 0, "objnum>0", "Bad obj stream");
        XRefResize(num);
        Indirect* slot = xref.GetEntry(num);
        if (!slot) {
            xref.Insert(num, std::make_unique<Indirect>(&m_doc, nullptr, stm_num, num,
                                                        static_cast<uint32_t>(i / 2),
                                                        Indirect::e_compressed, false));
            continue;
        }
        // An earlier object stream gave the object its value (read when used): it keeps it,
        // as a value loaded during the scan is kept.
        if (slot->GetEntryType() == Indirect::e_compressed && slot->GetOffset() != stm_num &&
            !slot->IsLoaded() && m_deferred.count(static_cast<uint32_t>(slot->GetOffset())))
            continue;
        slot->SetEntryType(Indirect::e_compressed);
        slot->SetOffset(stm_num);
    }
}

void XRefRebuilderImpl::LoadDeferred(uint32_t stm_num) {
    if (m_deferred.erase(stm_num) == 0) return;
    Obj* stm = m_doc.GetXRef().GetEntry(stm_num)->Resolve(false);
    try {
        if (stm) m_doc.GetObjParser()->LoadCompressedObjects(*stm, true);
    } catch (const Common::Exception&) {
    }
    // The stream goes with its entry's new definition: its index must not outlive it.
    m_doc.GetObjStmCache().Erase(stm_num);
}

void XRefRebuilderImpl::RecordEntry(uint32_t num, uint32_t gen, int64_t pos, Obj* value) {
    XRefTable& xref = m_doc.GetXRef();
    // The entry of an object stream whose objects are still to be read is about to lead
    // elsewhere: they are read now, or (when it could not be read) never.
    if (!m_deferred.empty()) LoadDeferred(num);
    std::erase(m_doc.GetUnreadObjStms(), num);
    Indirect* slot = xref.GetEntry(num);
    if (!slot) {
        xref.Insert(num, std::make_unique<Indirect>(&m_doc, value, static_cast<uint64_t>(pos), num,
                                                    gen, Indirect::e_in_use, true));
        return;
    }
    slot->SetOffset(static_cast<uint64_t>(pos));
    slot->SetSecondNum(gen);
    slot->SetEntryType(Indirect::e_in_use);
    if (value) {
        slot->SetObj(value, true);
    } else if (Obj* stale = slot->Resolve(false)) {
        // A value loaded from an earlier definition would hide this later one.
        slot->SetObj(nullptr, false);
        delete stale;
    }
}

void XRefRebuilderImpl::FindSwallowedObjects() {
    XRefTable& xref = m_doc.GetXRef();
    // Not defined (an empty slot, or a placeholder for what is only referred to), its
    // header not met.
    const auto undefined = [&](uint32_t num) {
        const Indirect* slot = num < xref.Size() ? xref.GetEntry(num) : nullptr;
        return (!slot ||
                (slot->GetEntryType() == Indirect::e_in_use && slot->GetOffset() == UINT64_MAX)) &&
               !m_headers_met.count(num);
    };
    // The file is read again only when an object referred to is missing; then the objects
    // that only the lost ones refer to are taken as well.
    bool missing = false;
    for (size_t num = 1; num < xref.Size() && !missing; ++num)
        missing = xref.GetEntry(num) && undefined(static_cast<uint32_t>(num));
    const ObjHeaderIndex* headers = missing ? m_doc.GetHeaderIndex() : nullptr;
    if (!headers) return;
    headers->ForEach([&](uint32_t num, uint64_t offset) {
        if (!undefined(num)) return;
        XRefResize(num);
        RecordEntry(num, 0, static_cast<int64_t>(offset), nullptr);
    });
}

void XRefRebuilderImpl::SkipToEndObj() {
    ClearStack();
    SkipPastKeyword(m_stream, "endobj", 6);
}

void XRefRebuilderImpl::SkipXRefTable() {
    for (;;) {
        ClearStack();
        m_max_nesting = 0;
        while (GetObj()) {
        }
        const char* opr_str = GetToken();
        PLX_VERIFY_AS(opr_str[0] != '\0', "opr_str[0] == 't'", "Trailer expected.");
        if (opr_str[0] != 't') continue;
        PLX_VERIFY_AS(StartsWith(opr_str, "trailer"),
                      "opr_str[0] == 't' && opr_str[1] == 'r' && opr_str[2] == 'a' && "
                      "opr_str[3] == 'i' && opr_str[4] == 'l' && opr_str[5] == 'e' && "
                      "opr_str[6] == 'r'",
                      "Trailer expected.");
        ReadTrailer();
        return;
    }
}

bool XRefRebuilderImpl::FoundTrailer(Obj* stream) {
    PLX_VERIFY_AS(stream || !m_operand_stack.empty(), "!m_operand_stack.size()==0",
                  "rebuild error");
    Obj* direct_obj = stream ? stream : m_operand_stack.back();
    PLX_VERIFY_AS(!direct_obj->IsIndirect() && (direct_obj->IsDict() || direct_obj->IsStream()),
                  "direct_obj->IsDict() || direct_obj->IsStream()", "rebuild error");
    XRefTable& xref = m_doc.GetXRef();
    xref.Grow(1);
    Indirect* head = xref.GetEntry(0);
    if (head) {
        Obj* current = head->Resolve(false);
        const bool has_root = FindQuietly(*direct_obj, e_Root) != nullptr;
        const bool current_has_root = current && FindQuietly(*current, e_Root) != nullptr;
        // A trailer that names the catalog is never given up for one that does not (the
        // main trailer of a linearized file may lack /Root).
        if (current_has_root && !has_root) return false;
        if (current_has_root || !has_root) {
            // A trailer with /Prev belongs to an update; the first revision's stays.
            if (FindQuietly(*direct_obj, e_Prev)) return false;
            if (current && current->IsStream() && direct_obj->IsDict()) return false;
        }
    } else {
        head = xref.Insert(
            0, std::make_unique<Indirect>(&m_doc, nullptr, 0, 0, 65535, Indirect::e_free, true));
    }
    if (!stream) m_operand_stack.pop_back();
    head->SetObj(direct_obj, true);
    return true;
}

void XRefRebuilderImpl::XRefResize(uint32_t num) {
    m_doc.GetXRef().GrowForRebuild(num);
}

bool XRefRebuilderImpl::ContainerOperator(const char* keyword) {
    if (!TopTwoAreNumbers()) return NullForStrayKeyword(keyword);
    const size_t stack_size = m_operand_stack.size();
    const Obj* num_obj = m_operand_stack[stack_size - 2];
    const Obj* gen_obj = m_operand_stack[stack_size - 1];
    const uint32_t num = ObjNumber(num_obj);
    const uint32_t gen = ToUInt32(gen_obj->GetNumber()) & 0xFFFF;
    Pop();
    Pop();
    // Object 0 only holds the trailer, and numbers the table cannot hold are never
    // defined: such references refer to nothing, and the container around them stays.
    if (num == 0 || num >= XRefTable::kMaxRebuildObjNum) {
        Push(new Null());
        return true;
    }
    XRefResize(num);
    XRefTable& xref = m_doc.GetXRef();
    Indirect* slot = xref.GetEntry(num);
    if (!slot)
        slot = xref.Insert(num, std::make_unique<Indirect>(&m_doc, nullptr, UINT64_MAX, num, gen,
                                                           Indirect::e_in_use, true));
    Push(slot);
    return true;
}

void XRefRebuilderImpl::FillFreeEntries(DocImpl& doc) {
    XRefTable& xref = doc.GetXRef();
    for (size_t i = 0; i < xref.Size(); ++i) {
        if (!xref.GetEntry(i))
            xref.Insert(i, std::make_unique<Indirect>(&doc, nullptr, 0, static_cast<uint32_t>(i),
                                                      1, Indirect::e_free, true));
    }
}

void XRefRebuilderImpl::Finish() {
    XRefTable& xref = m_doc.GetXRef();
    FillFreeEntries(m_doc);
    if (xref.Empty()) {
        xref.Append(
            std::make_unique<Indirect>(&m_doc, new Dict(), 0, 0, 65535, Indirect::e_free, true));
        return;
    }
    Indirect* head = xref.GetEntry(0);
    // A reference to object 0 made its entry look in use; it only holds the trailer.
    head->SetEntryType(Indirect::e_free);
    if (!head->IsLoaded()) head->SetObj(new Dict(), true);
}

} // namespace plx::SDF
