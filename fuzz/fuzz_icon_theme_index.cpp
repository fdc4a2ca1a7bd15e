// SPDX-License-Identifier: GPL-3.0-or-later
// ParseIconThemeIndex on any bytes, then the choice of directories for a few sizes: index.theme
// files come from any icon theme a person installs.
#include "icon_theme.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto index = lunavel::ParseIconThemeIndex(text);
    for (const auto& directory : index.directories) {
        // A directory that leads out of the theme's folder is never kept.
        if (directory.path.empty() || directory.path.front() == '/') {
            std::abort();
        }
        for (const auto& part : std::filesystem::path(directory.path)) {
            if (part == "..") {
                std::abort();
            }
        }
    }
    for (const int iconSize : {1, 16, 48, 4096}) {
        if (lunavel::DirectoriesBySize(index, iconSize).size() != index.directories.size()) {
            std::abort();
        }
    }
    (void)lunavel::IconFileStem(text);
    return 0;
}
