#pragma once

#include <filesystem>
#include <string>

namespace plx::test {

// The whole content of a file as bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// A fresh folder of its own under the system's temporary folder ("<prefix>-XXXXXX"), made
// readable by its owner only; it goes, with everything in it, when this goes. Raises
// std::runtime_error when it cannot be made.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace plx::test
