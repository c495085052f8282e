#include "Filters/MappedFile.h"

#include <algorithm>

#include "Common/Exception.h"
#include "Filters/MappingManager.h"
#include "Filters/SeekPlace.h"

namespace plx::Filters {

MappedFile::MappedFile(const UString& path)
    : BufFilter(nullptr, MappingManager::kWindowSize, true), m_is_owner(true),
      m_manager(std::make_shared<MappingManager>()), m_path(path) {
    m_manager->Init(path);
    m_entire_file_size = m_manager->GetFileSize();
}

MappedFile::MappedFile(const MappedFile& other)
    : BufFilter(nullptr, MappingManager::kWindowSize, true), m_is_owner(false),
      m_manager(other.m_manager), m_entire_file_size(other.m_entire_file_size),
      m_path(other.m_path) {}

MappedFile::~MappedFile() {
    m_manager->Release(m_held_chunk);
    if (m_is_owner) m_manager->Close();
}

const char* MappedFile::GetName() const {
    return "MappedFile";
}

void MappedFile::Consume(size_t n) {
    BufFilter::Consume(n);
    m_position += n;
}

void MappedFile::SetStreamLength(uint64_t n) {
    m_stream_length = BoundWindow(n);
    m_stream_bounded = true;
}

void MappedFile::Flush() {}

bool MappedFile::CanSeek() const {
    return true;
}

void MappedFile::Seek(int64_t offset, SeekOrigin origin) {
    // An unknown origin leaves the place where it is.
    const SeekPlace place = FindSeekPlace(offset, origin, m_position, m_entire_file_size);
    const uint64_t target = place.known_origin ? place.target : m_position;
    PLX_VERIFY_AS(!place.before_start && target <= m_entire_file_size,
                  "tmp_offset >= 0 && tmp_offset <= m_entire_file_size", "File seek failed");
    m_position = target;
    ResetBuffer();
}

int64_t MappedFile::Tell() {
    return static_cast<int64_t>(m_position);
}

std::unique_ptr<Filter> MappedFile::CreateInputIterator() {
    PLX_VERIFY_AS(CanSeek() && IsInputFilter(), "CanSeek() && IsInputFilter()", "%s", "");
    return std::unique_ptr<Filter>(new MappedFile(*this));
}

const UString& MappedFile::GetFilePath() const {
    return m_path;
}

void MappedFile::CheckRead() const {
    PLX_VERIFY_AS(!m_manager->ReadFailed(), "!m_manager->ReadFailed()",
                  "The file was cut short, or its disk failed, while it was read");
}

size_t MappedFile::Process() {
    // What was read of a file cut short while it was read is zeros where its bytes were
    // gone: the reader of the window that held them learns it at its next refill (the end
    // of a stream's data included), and no later window is handed on.
    CheckRead();
    if (m_stream_length == 0) return 0;
    m_manager->Release(m_held_chunk);
    m_held_chunk = -1;
    // The window may have pointed into a mapping; reads start from the own buffer again.
    uint8_t* buf = OwnBuffer();
    const uint64_t n = m_manager->Read(buf, m_position, m_held_chunk);
    CheckRead();
    // The data of a stream read in place comes whole (up to the end of its chunk): a decoder
    // then takes it in one piece. Other reads keep to small windows.
    const bool whole = m_held_chunk >= 0 && m_stream_bounded;
    const size_t window = static_cast<size_t>(
        std::min<uint64_t>(n, whole ? m_stream_length : MappingManager::kWindowSize));
    SetBufferRange(buf, window);
    const size_t result = static_cast<size_t>(std::min<uint64_t>(window, m_stream_length));
    m_stream_length -= result;
    return result;
}

} // namespace plx::Filters
