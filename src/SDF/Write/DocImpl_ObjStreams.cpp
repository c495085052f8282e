/*
 * Packs small objects into compressed object streams before a full save. BuildObjectStreams walks
 * from the catalog and the pages with a visitor that feeds a grouper, and marks beforehand the
 * objects that must stay ordinary. CreateObjectStream turns one group into a stream and points the
 * members' table entries at it. The set filled on the way tells WriteBody which objects not to
 * write separately.
 */
#include "SDF/DocImpl.h"

#include <cstring>
#include <string>
#include <unordered_set>

#include "Common/Exception.h"
#include "Filters/FilterWriter.h"
#include "Filters/FlateEncode.h"
#include "Filters/MemoryFilter.h"
#include "SDF/Objects/FileStream.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/MarkReferencedVst.h"
#include "SDF/Objects/Name.h"
#include "SDF/Write/ObjStreamGrouper.h"
#include "SDF/Write/ObjStreamVisitor.h"
#include "SDF/Read/PageLeaves.h"

namespace plx::SDF {

namespace {

bool NameStartsWith(const Obj* value, const char* prefix) {
    // Compares only as many characters as the prefix has, so a longer name that begins with it
    // matches too. Null and values that are not names give false.
    return value && value->IsName() &&
           std::strncmp(value->GetName(), prefix, std::strlen(prefix)) == 0;
}

// Tokens without a closing delimiter of their own: written side by side, the numbers 12 and 34
// would read back as 1234.
bool IsBareToken(const Obj* value) {
    return value->IsNumber() || value->IsNull() || value->IsBool() || value->IsName();
}

void WriteDecimal(Filters::FilterWriter& writer, uint64_t value) {
    const std::string text = std::to_string(value);
    writer.WriteBuffer(text.data(), text.size());
}

} // namespace

void DocImpl::BuildObjectStreams(std::vector<uint32_t>& set) {
    ObjStreamGrouper grouper(*this, set);
    ObjStreamVisitor visitor(grouper);
    Obj* trailer = GetTrailer();
    Obj* root = trailer ? trailer->FindObj(e_Root) : nullptr;
    // Without a catalog and page tree nothing is grouped, and the objects are written one by one.
    if (!root || !root->IsDict() || !root->FindObj(e_Pages)) return;

    const bool encrypt_strings = m_encrypt_output;
    // Strings inside an object stream are not encrypted one by one in PDF, as the stream is
    // encrypted as a whole. The flag is restored at the end for the objects written later.
    m_encrypt_output = false;
    try {
        ClearMarks();
        // What never goes into an object stream: the catalog, the encryption dictionary,
        // the pages and the signature fields' widgets.
        if (root->IsIndirect()) root->SetMark(true);
        if (Obj* encrypt = trailer->FindObj(e_Encrypt); encrypt && encrypt->IsIndirect())
            encrypt->SetMark(true);
        const std::vector<Indirect*> pages = CollectPageLeaves(root->FindObj(e_Pages));
        for (Indirect* page : pages) {
            page->SetMark(true);
            Obj* annots = page->FindObj(e_Annots);
            if (!annots || !annots->IsArray()) continue;
            for (size_t i = 0; i < annots->Size(); ++i) {
                Obj* annot = annots->GetAt(i);
                if (annot && annot->IsIndirect() && annot->IsDict() &&
                    NameStartsWith(annot->FindObj(e_Subtype), "Widget") &&
                    NameStartsWith(annot->FindObj(e_FT), "Sig"))
                    annot->SetMark(true);
            }
        }
        for (PredefinedName key :
             {e_Outlines, e_StructTreeRoot, e_Names, e_Pages, e_PageLabels, e_Info}) {
            try {
                if (Obj* value = root->FindObj(key)) value->Accept(visitor);
                visitor.Drain();
            } catch (const Common::Exception&) {
                // What this key reaches may be damaged; the others are still packed.
            }
        }
        grouper.NewGroup();
        // The page's value is visited, not its entry: the entry is marked to stay out, yet what
        // the page refers to should still be packed. Unlike the keys above, a page has no handler
        // of its own, so a Common::Exception here gives up the grouping altogether.
        for (Indirect* page : pages) {
            page->GetObj()->Accept(visitor);
            visitor.Drain();
        }
        grouper.NewGroup();
        ClearMarks();
        grouper.Finish();
    } catch (const Common::Exception&) {
        // The objects grouped so far are written as ordinary objects instead.
        grouper.Abandon();
        ClearMarks();
    }
    m_encrypt_output = encrypt_strings;
}

// Builds one stream from `count` entries. A nonzero `target` is the object number the stream has
// to end up with; 0 keeps the number it gets on creation. No entries give null.
Indirect* DocImpl::CreateObjectStream(Indirect* const* entries, size_t count, uint32_t target) {
    if (count == 0) return nullptr;
    // Starting sizes only, estimated per object: ten bytes for a number and offset pair, thirty
    // for a value.
    Filters::MemoryFilter offsets(10 * count, false);
    Filters::MemoryFilter data(30 * count, false);
    {
        Filters::FilterWriter offsets_writer(&offsets);
        Filters::FilterWriter data_writer(&data);
        bool previous_bare = false;
        for (size_t i = 0; i < count; ++i) {
            Obj* value = entries[i]->GetObj();
            const bool bare = value && IsBareToken(value);
            // The separator goes out before the offset is taken, so the offset points at the value
            // itself. With objects 5 and 9 holding 12 and 34, the data is "12 34" and the pairs
            // are "5 0 9 3 ".
            if (bare && previous_bare) data_writer.WriteUChar(' ');
            previous_bare = bare;
            // Without this flush data.Count() would miss bytes still pending in the writer, and
            // the offset would be too small.
            data_writer.Flush();
            WriteDecimal(offsets_writer, entries[i]->GetObjNum());
            offsets_writer.WriteUChar(' ');
            WriteDecimal(offsets_writer, data.Count());
            offsets_writer.WriteUChar(' ');
            if (value)
                value->Write(data_writer);
            else
                data_writer.WriteBuffer("null", 4);
        }
        offsets_writer.FlushAll();
        data_writer.FlushAll();
    }
    // The values start right after the pairs, trailing space included: 8 for "5 0 9 3 ".
    const uint64_t first = offsets.Count();
    std::vector<uint8_t> bytes(offsets.GetBuffer(), offsets.GetBuffer() + offsets.Count());
    bytes.insert(bytes.end(), data.GetBuffer(), data.GetBuffer() + data.Count());
    Indirect* stm = FileStream::CreateIndirect(*this, bytes.data(), bytes.size(),
                                               std::make_unique<Filters::FlateEncode>(nullptr));
    if (target != 0 && target != stm->GetObjNum()) {
        const uint32_t made = stm->GetObjNum();
        SwapEntries(made, target);
        // After the swap the stream is looked up again under its new number.
        stm = m_xref.GetEntry(target);
    }
    stm->SetSecondNum(0);
    for (size_t i = 0; i < count; ++i) {
        // A compressed entry reuses its fields: the second number is the index within the stream,
        // the offset is the stream's object number. This has to follow the swap, which settles
        // that number, and the loop above, which still reads the values through the entries.
        entries[i]->SetSecondNum(static_cast<uint32_t>(i));
        entries[i]->SetEntryType(Indirect::e_compressed);
        entries[i]->SetOffset(stm->GetObjNum());
    }
    stm->PutNumber(e_N, static_cast<double>(count));
    stm->PutNumber(e_First, static_cast<double>(first));
    stm->PutName(e_Type, e_ObjStm);
    return stm;
}

} // namespace plx::SDF
