#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace lunavel {

// The base directories of the freedesktop Base Directory standard. A relative value in an
// XDG_* variable is invalid and ignored, as the standard says.
std::optional<std::filesystem::path> HomeDir();
std::optional<std::filesystem::path> ConfigHome();
std::optional<std::filesystem::path> DataHome();
std::vector<std::filesystem::path> ConfigDirs();
std::vector<std::filesystem::path> DataDirs();

} // namespace lunavel
