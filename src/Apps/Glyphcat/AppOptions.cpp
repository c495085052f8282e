#include "Apps/Glyphcat/AppOptions.h"

#include <boost/filesystem/operations.hpp>

namespace glyphcat {

AppOptions::AppOptions() = default;

AppOptions::~AppOptions() {
    SetOutputFile(nullptr);
}

const char* AppOptions::Message(int32_t mode, const std::string& text) {
    if (!m_callback) return nullptr;
    return m_callback(mode, text.c_str(), mp_callback_context);
}

void AppOptions::SetOutputFile(std::unique_ptr<plx::Filters::Filter> file) {
    // The writer must not keep a window of the file that goes.
    m_writer.SetFilter(nullptr);
    m_output_file = std::move(file);
    if (m_output_file) m_writer.SetFilter(m_output_file.get());
}

} // namespace glyphcat
