#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "SDF/SDFDoc.h"

namespace plx::SDF {

namespace lindetail {
struct LinInfo;
struct OrderRun;
class GroupList;
} // namespace lindetail

// The document that PDF documents opened from a path use: an SDFDoc opened with the test
// that its catalog has /Pages (a file whose catalog lacks it is repaired), which writes
// linearized files when a save asks for e_linearize.
//
// A linearized save first renumbers and normalises the whole document in memory, and the
// document stays so afterwards: every page carries its inherited /Resources, /MediaBox,
// /CropBox and /Rotate, objects that nothing reaches are deleted, references to free
// numbers become null objects, and the objects are numbered in the order of the file
// (first the other pages and the shared objects, then the rest, then the first page's
// section, the hint stream last). The working data of the save lives from the ordering to
// the end of the save.
class SDFLinarDoc : public SDFDoc {
public:
    // Opens `input` (taken over); raises what SDFDoc raises.
    explicit SDFLinarDoc(std::unique_ptr<Filters::Filter> input);
    ~SDFLinarDoc() override;

    using SDFDoc::Save;
    // Without e_linearize, the plain saves. With it, a linearized file (object streams
    // and cross-reference streams unless e_no_object_streams); other flags but
    // e_hex_strings change nothing. Failures raise "An error occurred during
    // linearization: " with the cause (or "An unknown error occurred during
    // linearization." for an exception not of the library); the document then reads what
    // it read before. A path that cannot be written raises "Access to <path> was denied:
    // <reason>" before anything is done; the destination changes only when the new file
    // is complete.
    void Save(const uint8_t** out, size_t* out_size, uint32_t flags, ProgressMonitor* progress,
              const char* header) override;
    void Save(const UString& path, uint32_t flags, ProgressMonitor* progress,
              const char* header) override;

    // The ordering of a linearized save (the body writer's hook): renumbers the document
    // and leaves the working data (GetLinInfo) for the hint tables and the writer. Raises
    // "An error occurred during linearization: " with the cause, the working data freed;
    // the renumbering done so far stays.
    void LinearizeObjects(bool use_object_streams) override;
    // The working data of the save under way; null outside one.
    const lindetail::LinInfo* GetLinInfo() const { return mp_linfo.get(); }
    void FreeLinearizationData();

    // Writes the whole document linearized into `out`, which must be able to seek back.
    // Raises on failure, leaving `out` incomplete.
    void SaveLinearized(Filters::Filter& out, const char* header, bool use_object_streams);
    // Fills the hint stream for a file whose hint stream starts at `position`.
    void WriteHintStream(uint64_t position);

    // The bytes that writing `entry` as a numbered object takes, measured without keeping
    // them; 0 when it cannot be written.
    uint64_t WriteObjectCounted(Indirect& entry);

private:
    // A new input over what the save wrote so far (to complete signatures).
    using ReadBack = std::function<std::unique_ptr<Filters::Filter>()>;
    // The pre-save fix-ups, the linearized file into `out`, flushed, and the signature
    // values; on failure the document keeps reading its streams where it did.
    void WriteLinearized(Filters::Filter& out, uint32_t flags, ProgressMonitor* progress,
                         const char* header, const ReadBack& readback);
    // The ordering without the wrapping of failures.
    void OrderObjects(bool use_object_streams);
    void NormalisePages(const std::vector<Indirect*>& pages);
    void OrderFirstPage(lindetail::OrderRun& run);
    void OrderOtherPages(const std::vector<Indirect*>& pages, lindetail::OrderRun& run);
    void OrderRest(const std::vector<Indirect*>& pages, lindetail::OrderRun& run);
    // The outline and named-destination sections, numbered or grouped into `groups`.
    void LinearizeOutlines(lindetail::GroupList* groups, size_t& first_group, size_t& group_count,
                           lindetail::OrderRun& run);
    void LinearizeNamedDests(lindetail::GroupList* groups, size_t& first_group,
                             size_t& group_count, lindetail::OrderRun& run);
    // Turns the provisional numbers into the final ones and makes the object streams.
    void Renumber(lindetail::OrderRun& run);

    std::unique_ptr<lindetail::LinInfo> mp_linfo;
};

namespace lindetail {

// The bytes that the objects first .. first + count - 1 take in the file just written:
// from the offset of the first to that of the next one, the last object of the table
// measured by writing it.
uint64_t GetObjRangeLength(SDFLinarDoc& doc, uint32_t first, uint32_t count);

} // namespace lindetail

} // namespace plx::SDF
