#include "SDF/SDFLinarDoc.h"

#include <string>

#include "Common/Exception.h"
#include "Filters/CountFilter.h"
#include "Filters/Filter.h"
#include "Filters/FilterWriter.h"
#include "SDF/DocImpl.h"
#include "SDF/FileStream.h"
#include "SDF/Indirect.h"

namespace plx::SDF {

SDFLinarDoc::SDFLinarDoc(std::unique_ptr<Filters::Filter> input) : SDFDoc(std::move(input), true) {}

SDFLinarDoc::~SDFLinarDoc() = default;

uint64_t SDFLinarDoc::WriteObjectCounted(Indirect& entry) {
    try {
        Filters::CountFilter counter;
        Filters::FilterWriter writer(&counter);
        auto* stream = entry.IsStream() ? dynamic_cast<FileStream*>(entry.GetObj()) : nullptr;
        if (!stream) {
            GetImpl()->WriteObject(writer, entry, false);
            writer.Flush();
            return counter.Count();
        }
        const std::string frame = std::to_string(entry.GetObjNum()) + " " +
                                  std::to_string(entry.GetGenNum()) + " obj\r\rendobj\r";
        return frame.size() + stream->CountEncodedLength();
    } catch (const Common::Exception&) {
        return 0;
    }
}

namespace lindetail {

uint64_t GetObjRangeLength(SDFLinarDoc& doc, uint32_t first, uint32_t count) {
    if (count == 0) return 0;
    DocImpl& impl = *doc.GetImpl();
    const uint32_t next = first + count;
    Indirect* first_entry = impl.GetObj(first);
    PLX_VERIFY(first_entry, "Object %u is not in the table", first);
    Indirect* next_entry = next < impl.GetXRefSize() ? impl.GetObj(next) : nullptr;
    if (next_entry && next_entry->GetEntryType() != Indirect::e_compressed)
        return next_entry->GetOffset() - first_entry->GetOffset();
    Indirect* last = impl.GetObj(next - 1);
    PLX_VERIFY(last, "Object %u is not in the table", next - 1);
    return last->GetOffset() - first_entry->GetOffset() + doc.WriteObjectCounted(*last);
}

} // namespace lindetail

} // namespace plx::SDF
