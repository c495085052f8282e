#pragma once

#include <filesystem>
#include <string>

namespace plx::test {

// The whole content of a file as bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

} // namespace plx::test
