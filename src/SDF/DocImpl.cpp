#include "SDF/DocImpl.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <stdexcept>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "Filters/FilterReader.h"
#include "Filters/FilterWriter.h"
#include "Filters/MemoryFilter.h"
#include "SDF/Objects/Dict.h"
#include "SDF/ImportObjCloner.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/IssueCodes.h"
#include "SDF/Objects/Name.h"
#include "SDF/Read/ObjParser.h"
#include "SDF/Objects/PDFDate.h"
#include "SDF/Security/SecurityHandler.h"
#include "SDF/Objects/Str.h"
#include "SDF/Read/XRefParser.h"
#include "SDF/Read/XRefRebuilderImpl.h"

namespace plx::SDF {

namespace {

std::atomic<DocImpl::RenameHook> g_rename_hook{nullptr};

// First block of the memory copy of an input that cannot seek.
constexpr size_t kCopyBlock = 20000;

} // namespace

DocImpl::DocImpl(SDFDoc* owner) : mp_owner(owner) {
    m_created_empty = true;
    MakeEmpty();
}

DocImpl::DocImpl(SDFDoc* owner, std::unique_ptr<Filters::Filter> input, bool check_root,
                 int32_t issue_level)
    : mp_owner(owner) {
    SetIssueLevel(issue_level);
    PLX_VERIFY_AS(input && input->IsInputFilter(), "stream->IsInputFilter()",
                  "The filter must be of the input type");
    SetFileName(input->GetFilePath());
    if (!input->CanSeek()) {
        auto copy = std::make_unique<Filters::MemoryFilter>(kCopyBlock, false);
        Filters::FilterReader reader(input.get());
        Filters::FilterWriter writer(copy.get());
        writer.WriteFilter(reader);
        writer.FlushAll();
        copy->SwitchToInput();
        input = std::move(copy);
    }
    m_input = std::move(input);
    m_obj_parser = std::make_unique<ObjParser>(*this, m_input.get());
    Open(check_root);
}

DocImpl::~DocImpl() {
    // Background tasks may still read the document: they are cancelled and waited for
    // before anything of it goes.
    mp_tasks.reset();
    // The page cache borrows objects and registers with the invalidator: it goes first.
    mp_page_cache.reset();
    // Resources (fonts, colour spaces, ...) keep pointers to the objects they were built
    // from, so they go before the objects.
    m_shared_resources.Clear();
    // The handlers borrow the /Encrypt dictionary; the parser goes before the input it
    // reads, the objects after both.
    m_sec_hdlr.reset();
    m_sec_hdlr_in_use.reset();
    m_obj_parser.reset();
    m_header_index.reset();
    m_input.reset();
    m_xref.Clear();
}

void DocImpl::Open(bool check_root) {
    try {
        {
            // The structure is read through its own view of the input, so that loading an
            // object on the way (a /Length held elsewhere) cannot move the reader.
            std::unique_ptr<Filters::Filter> view = m_input->CreateInputIterator();
            XRefParser parser(*this, view.get());
            parser.Parse(0);
        }
        bool granted = false;
        try {
            granted = InitSecurityHandler();
        } catch (const Common::Exception&) {
        }
        if (granted && check_root) {
            Obj* root = GetRoot();
            PLX_VERIFY_AS(root->Find(e_Pages) != root->DictEnd(),
                          "GetRoot()->Find(e_Pages) != GetRoot()->DictEnd()", "Bad Root");
        }
        return;
    } catch (const Common::Exception&) {
    } catch (const std::bad_alloc&) {
        // Sizes read from damaged cross-reference data: the scan does not trust them.
    } catch (const std::length_error&) {
    }
    Repair();
}

void DocImpl::Repair() {
    if (GetIssueLevel() != 0) GetIssueRecorder().AddIssue(e_issue_malformed_structure);
    // A handler set by the first attempt reads the /Encrypt dictionary that the rebuild
    // replaces; security starts again on the rebuilt table.
    m_sec_hdlr_in_use.reset();
    m_sec_hdlr.reset();
    m_encrypt_obj_num = 0;
    m_obj_parser->Reset();
    m_obj_stm_cache.Clear();
    m_unread_obj_stms.clear();
    m_xref_streams = false;
    {
        XRefRebuilderImpl rebuilder(*this);
        rebuilder.Rebuild();
    }
    m_repaired = true;
    // Without encryption, what the scan could not read is tried once more all the same.
    if (InitSecurityHandler()) ReadUnreadObjStms();
}

void DocImpl::ReadUnreadObjStms() {
    if (m_unread_obj_stms.empty()) return;
    const std::vector<uint32_t> stms = std::move(m_unread_obj_stms);
    m_unread_obj_stms.clear();
    XRefRebuilderImpl::ReadUnreadObjStms(*this, stms);
}

void DocImpl::MakeEmpty() {
    m_xref.MergePending();
    m_xref.Reserve(256);
    Indirect* trailer = AddObj(new Dict());
    Indirect* info = AddObj(new Dict());
    trailer->Put(e_Info, info);
    trailer->SetOffset(0);
    trailer->SetSecondNum(65535);
    trailer->SetEntryType(Indirect::e_free);

    info->PutString(e_Producer, "Kelvora Quillo, V6.60422");
    Obj* mod_date = info->Put(e_ModDate, new Str("")).Value();
    PDFDate date;
    date.SetCurrentTime();
    date.Update(mod_date);
    info->Put(e_CreationDate, mod_date->Clone());
}

void DocImpl::LoadObj(Indirect& entry) {
    PLX_VERIFY_AS(entry.IsFree() == false, "obj.IsFree() == false",
                  "Attempt to load a free object");
    PLX_VERIFY_AS(m_obj_parser.get() != nullptr, "m_obj_parser.get() != NULL",
                  "Document is not attached to a file");
    try {
        m_obj_parser->GetObj(entry);
        return;
    } catch (const Common::Exception&) {
    }
    // Not where the table says, or another object's header there: the object's own header
    // elsewhere in the file is taken. Without one, what stands at the listed place is read
    // whatever number its header gives (or fails as it fails).
    const uint64_t listed = entry.GetOffset();
    if (RelocateObj(entry)) {
        try {
            m_obj_parser->GetObj(entry);
            return;
        } catch (const Common::Exception&) {
        }
        entry.SetOffset(listed);
    }
    try {
        m_obj_parser->GetObj(entry, true);
    } catch (const Common::Exception&) {
        // What the strict reading raised stands when the object is damaged otherwise.
        if (!m_obj_parser->GetObjPassingBadHexDigits(entry)) throw;
    }
}

const ObjHeaderIndex* DocImpl::GetHeaderIndex() {
    if (!m_header_index && m_input) {
        std::unique_ptr<Filters::Filter> view = m_input->CreateInputIterator();
        m_header_index = std::make_unique<ObjHeaderIndex>(*view);
    }
    return m_header_index.get();
}

bool DocImpl::RelocateObj(Indirect& entry) {
    if (entry.GetEntryType() != Indirect::e_in_use) return false;
    const ObjHeaderIndex* headers = GetHeaderIndex();
    if (!headers) return false;
    const uint64_t offset = headers->Find(entry.GetObjNum());
    if (offset == UINT64_MAX || offset == entry.GetOffset()) return false;
    entry.SetOffset(offset);
    return true;
}

std::unique_ptr<Filters::Filter> DocImpl::CreateInputIterator() {
    return m_input ? m_input->CreateInputIterator() : nullptr;
}

std::unique_ptr<Filters::Filter> DocImpl::CreateTempInputFilter() {
    return m_temp_file.CreateBlockInputFilter();
}

std::unique_ptr<Filters::Filter> DocImpl::CreateTempOutputFilter() {
    return m_temp_file.CreateOutputFilter();
}

Obj* DocImpl::GetTrailer() {
    Indirect* head = m_xref.Empty() ? nullptr : m_xref.GetEntry(0);
    return head ? head->Resolve(false) : nullptr;
}

Obj* DocImpl::GetRoot() {
    Obj* trailer = GetTrailer();
    Obj* root = trailer ? trailer->FindObj(e_Root) : nullptr;
    PLX_VERIFY(root, "Doc root not found");
    return root;
}

Indirect* DocImpl::GetObj(uint32_t num) {
    PLX_VERIFY_AS(!m_xref.Empty(), "!m_xref.empty()", "Corrupt PDF");
    return m_xref.Find(num);
}

Indirect* DocImpl::AddObj(Obj* value) {
    m_xref.MergePending();
    if (value) {
        if (DocBase* other = value->GetDocBase()) {
            PLX_VERIFY_AS(other == this, "d == NULL", "The object belongs to a different document");
            return value->IsIndirect() ? static_cast<Indirect*>(value) : value->GetOwner();
        }
    }
    // While a save writes, a free number may still be named by a reference that the walk
    // has not reached: what the save makes takes a new number.
    if (!m_xref.Empty() && !m_writing_body) {
        Indirect* head = m_xref.GetEntry(0);
        const uint32_t next = head ? static_cast<uint32_t>(head->GetOffset()) : 0;
        if (head && next != 0 && next < m_xref.Size()) {
            Indirect* slot = m_xref.GetEntry(next);
            if (!slot || slot->IsFree()) {
                if (!slot)
                    slot =
                        m_xref.Insert(next, std::make_unique<Indirect>(this, nullptr, 0, next, 0,
                                                                       Indirect::e_in_use, true));
                else
                    slot->SetObjNum(next);
                head->SetOffset(slot->GetOffset());
                if (value) slot->SetObj(value, true);
                slot->SetSecondNum((slot->GetSecondNum() + 1) & 0xFFFF);
                slot->SetEntryType(Indirect::e_in_use);
                slot->SetModified(true);
                return slot;
            }
        }
    }
    return m_xref.Append(std::make_unique<Indirect>(
        this, value, 0, static_cast<uint32_t>(m_xref.Size()), 0, Indirect::e_in_use, true));
}

Indirect* DocImpl::ImportObj(Obj* obj) {
    PLX_VERIFY_AS(obj != nullptr, "obj != NULL", "A NULL pointer can't be imported");
    return ImportObjClonerSet::ImportObj(*this, obj);
}

void DocImpl::FreeObj(Indirect* entry) {
    m_xref.MergePending();
    Obj* value = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(GetObjLock());
        value = entry->Resolve(false);
        entry->SetObj(nullptr, false);
    }
    if (value) {
        GetCacheInvalidator().OnObjDestroyed(value);
        delete value;
    }
    Indirect* head = m_xref.GetEntry(0);
    entry->SetModified(true);
    entry->SetEntryType(Indirect::e_free);
    entry->SetOffset(head->GetOffset());
    head->SetOffset(entry->GetObjNum());
}

void DocImpl::SwapEntries(uint32_t a, uint32_t b) {
    m_xref.MergePending();
    if (a == b) return;
    PLX_VERIFY(a < m_xref.Size() && b < m_xref.Size(), "Swap operation failed.");
    for (Indirect* entry : {m_xref.GetEntry(a), m_xref.GetEntry(b)})
        if (entry && !entry->IsFree()) entry->GetObj();
    m_xref.SwapSlots(a, b);
    Indirect* first = m_xref.GetEntry(a);
    Indirect* second = m_xref.GetEntry(b);
    if (first) {
        first->SetObjNum(a);
        first->SetModified(true);
    }
    if (second) {
        second->SetObjNum(b);
        second->SetModified(true);
    }
}

void DocImpl::Swap(uint32_t a, uint32_t b) {
    Indirect* ind1 = GetObj(a);
    Indirect* ind2 = GetObj(b);
    PLX_VERIFY_AS(ind1 && ind2 && ind1->IsIndirect() && ind2->IsIndirect() && !ind1->IsFree() &&
                      !ind2->IsFree(),
                  "ind1 && ind2 && ind1->IsIndirect() && ind2->IsIndirect() && !ind1->IsFree() "
                  "&& !ind2->IsFree()",
                  "Swap operation failed.");
    if (a == b) return;
    // Both values are loaded first: read later under the other number, an object would
    // find its header naming the other one and be looked for by its own. One that cannot be
    // loaded moves as its place in the file.
    for (Indirect* entry : {ind1, ind2}) {
        try {
            entry->GetObj();
        } catch (const Common::Exception&) {
        }
    }
    Obj* v1 = ind1->Resolve(false);
    Obj* v2 = ind2->Resolve(false);
    const uint8_t type1 = ind1->GetEntryType();
    const uint64_t offset1 = ind1->GetOffset();
    const uint32_t second1 = ind1->GetSecondNum();
    ind1->SetObj(nullptr, false);
    ind2->SetObj(nullptr, false);
    // Without a loaded value the object stays where it is in the file, under the other
    // number.
    if (v2) {
        ind1->SetObj(v2, true);
    } else {
        ind1->SetEntryType(ind2->GetEntryType());
        ind1->SetOffset(ind2->GetOffset());
        ind1->SetSecondNum(ind2->GetSecondNum());
    }
    if (v1) {
        ind2->SetObj(v1, true);
    } else {
        ind2->SetEntryType(type1);
        ind2->SetOffset(offset1);
        ind2->SetSecondNum(second1);
    }
    ind1->SetModified(true);
    ind2->SetModified(true);
}

void DocImpl::ClearMarks() {
    m_xref.MergePending();
    for (size_t i = 0; i < m_xref.Size(); ++i)
        if (Indirect* entry = m_xref.GetEntry(i)) entry->SetMark(false);
}

bool DocImpl::IsModified() {
    // A changed handler, or security removed, is a change that saving has to write.
    if (m_sec_hdlr ? m_sec_hdlr->IsModified() : m_sec_hdlr_in_use != nullptr) return true;
    for (size_t i = 0; i < m_xref.Size(); ++i)
        if (Indirect* entry = m_xref.GetEntry(i); entry && entry->IsModified()) return true;
    return false;
}

void DocImpl::SetRenameHook(RenameHook hook) {
    g_rename_hook.store(hook);
}

DocImpl::RenameHook DocImpl::GetRenameHook() {
    return g_rename_hook.load();
}

void DocImpl::SetFileName(const UString& name) {
    if (!m_file_name.IsEmpty() && !(name == m_file_name)) {
        if (RenameHook hook = g_rename_hook.load()) hook(m_file_name, name);
    }
    m_file_name = name;
    m_saved_file_name = name;
}

bool DocImpl::BeginObjStmLoad(uint32_t stm_num) {
    if (std::find(m_loading_obj_stms.begin(), m_loading_obj_stms.end(), stm_num) !=
        m_loading_obj_stms.end())
        return false;
    m_loading_obj_stms.push_back(stm_num);
    return true;
}

void DocImpl::EndObjStmLoad(uint32_t stm_num) {
    auto it = std::find(m_loading_obj_stms.begin(), m_loading_obj_stms.end(), stm_num);
    if (it != m_loading_obj_stms.end()) m_loading_obj_stms.erase(it);
}

} // namespace plx::SDF
