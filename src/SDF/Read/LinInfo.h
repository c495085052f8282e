#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace plx::SDF {

class DocImpl;
class Indirect;

namespace lindetail {

// Objects bound for object streams during the ordering of a linearized save: a list of
// groups, each the objects of one future object stream in the order they were met. The
// list starts with one empty group; Add opens a new group when the last one is full.
class GroupList {
public:
    static constexpr size_t kMaxGroup = 100;
    using Group = std::vector<Indirect*>;

    GroupList() : m_groups(1) {}

    void Add(Indirect& obj);
    // Opens a new group unless the last one is still empty.
    void NewGroupUnlessEmpty();
    // Drops the last group when it is empty and others remain.
    void DropEmptyTail();
    std::vector<Group>& Groups() { return m_groups; }
    const std::vector<Group>& Groups() const { return m_groups; }
    // Groups holding at least one object.
    size_t CountNonEmpty() const;
    // The objects of the non-empty groups plus one object stream for each.
    size_t CountWithStreams() const;
    // Objects (borrowed, may be null) that Add is never given: they are numbered directly.
    void KeepOut(const std::unordered_set<Indirect*>* objs) { mp_keep_out = objs; }
    bool KeepsOut(Indirect& obj) const { return mp_keep_out && mp_keep_out->count(&obj); }

private:
    std::vector<Group> m_groups;
    const std::unordered_set<Indirect*>* mp_keep_out = nullptr;
};

// One byte of state per object number that grows with the document's table: the walks of
// a linearized save add objects (thumbnail copies, the hint stream), so a number past the
// end is never an error, only a state not set yet.
class ObjStates {
public:
    uint8_t Get(uint32_t num) const { return num < m_states.size() ? m_states[num] : 0; }
    void Set(uint32_t num, uint8_t state);
    // Every state back to 0. It costs the states set since the last Clear, not the
    // document's size: every walk of a linearized save starts with one.
    void Clear();
    void Swap(uint32_t a, uint32_t b);

private:
    std::vector<uint8_t> m_states;
    std::vector<uint32_t> m_set; // numbers given a state since the last Clear
};

// The shared references of one page for the hint tables: its own set, and the common set
// of a run of pages that reach the same large set of objects (null outside a run). The
// page's references are the own set followed by the common set.
struct PageRecord {
    std::set<Indirect*> own;
    std::set<Indirect*>* common = nullptr;
};

// What the ordering of a linearized save leaves for the hint tables and the file writer.
// Objects are kept by their entries, which stay the same while the document renumbers
// them; every entry is borrowed from the document.
struct LinInfo {
    Indirect* lin_dict = nullptr;
    Indirect* catalog = nullptr;
    Indirect* first_page = nullptr;
    Indirect* hint_stream = nullptr;

    // Per page in page order (the first page first): the page object and the last object
    // of its number range, and how many consecutive numbers the range holds.
    struct PageRange {
        Indirect* page;
        Indirect* last;
    };
    std::vector<PageRange> pages;
    std::vector<uint32_t> counts;

    // The shared objects of the main section in numbering order, each page's shared
    // references, and the identifier of every object the shared-object hint table lists.
    std::vector<Indirect*> shared;
    std::vector<PageRecord> records;
    std::unordered_map<Indirect*, uint32_t> ids;
    std::set<Indirect*> common_best;
    std::set<Indirect*> common_current;

    // Thumbnail objects, as a set and in the order found; per page the number it added.
    std::unordered_set<Indirect*> thumb_set;
    std::vector<Indirect*> thumbs;
    std::vector<uint32_t> thumb_counts;
    bool has_thumbs = false;
    uint32_t first_thumb = 0;

    // With object streams, the first of the two numbers kept for the cross-reference
    // streams (0 without).
    uint32_t xref_stream_slot = 0;

    // The outline and named-destination sections: first number, number of objects (object
    // streams for their packed objects), and how many consecutive numbers from the first
    // hold them all (more than the count when objects numbered on their own follow the
    // object streams after other objects).
    uint32_t outlines_first = 0;
    uint32_t outlines_count = 0;
    uint32_t outlines_span = 0;
    uint32_t dests_first = 0;
    uint32_t dests_count = 0;
    uint32_t dests_span = 0;
};

// The working state of one ordering pass, dropped when the renumbering is done.
struct OrderRun {
    explicit OrderRun(bool use_obj_streams) {
        if (use_obj_streams) {
            l1 = std::make_unique<GroupList>();
            l2 = std::make_unique<GroupList>();
            l3 = std::make_unique<GroupList>();
        }
    }
    // The next number to give: every object numbered below it is placed.
    uint32_t counter = 1;
    // Object-stream groups of the first page (l1), of the other pages and the shared
    // objects (l2), and of the rest (l3); all null without object streams.
    std::unique_ptr<GroupList> l1, l2, l3;
    ObjStates visited;
    // The first-page objects: its number range and every member of an l1 group.
    std::unordered_set<Indirect*> first_page_objs;
    // The objects that exactly one page after the first reaches.
    std::unordered_set<Indirect*> one_page_objs;
    bool outlines_first = false;
    // The objects of the outlines, marked until their section numbers them, and the nulls
    // that only their dictionary entries name (no objects of theirs).
    std::vector<Indirect*> outline_members;
    std::vector<Indirect*> outline_dict_nulls;
    // The groups the outline and named-destination sections took (first index, count).
    size_t outline_group = 0, outline_groups = 0;
    size_t dests_group = 0, dests_groups = 0;
    // The provisional numbers: the hint stream (end of the first-page section), the end of
    // the pages and shared objects, and the end of everything.
    uint32_t hint_num = 0, shared_end = 0, end = 0;
};

// Keeps the strings written while it lives plain: the trailer, the /Encrypt dictionary,
// the cross-reference streams and the contents of object streams (encrypted with their
// stream) are never encrypted string by string. `active` false changes nothing.
class PlainStrings {
public:
    explicit PlainStrings(DocImpl& doc, bool active = true);
    ~PlainStrings();
    PlainStrings(const PlainStrings&) = delete;
    PlainStrings& operator=(const PlainStrings&) = delete;

private:
    DocImpl& m_doc;
    bool m_saved;
};

// The message of a linearized save for the exception being handled (call it in a catch
// block): "An error occurred during linearization: " with the library's message, or "An
// unknown error occurred during linearization." for any other exception.
std::string LinearizationFailure();

// Gives `obj` the next number of the new order or puts it into `groups` (may be null):
// false when it is already numbered (below `counter`) or went into a group; true when it
// now has number counter - 1. Signature dictionaries and signature widgets are always
// numbered directly, marked; grouped objects are marked.
bool AssignObjNum(uint32_t& counter, Indirect& obj, DocImpl& doc, GroupList* groups);

// A reference to a free number other than 0 gets a null object there (in use, modified),
// so that it stays valid in the written file. True when `obj` was such a reference.
bool FillFreeReference(Indirect& obj);

// A dictionary of the page tree (/Type /Page or /Pages), which the walks never enter.
bool IsPageTreeNode(Indirect& obj);

} // namespace lindetail

} // namespace plx::SDF
