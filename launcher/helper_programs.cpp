// SPDX-License-Identifier: GPL-3.0-or-later
#include "helper_programs.h"

#include "system_services.h"

namespace lunavel {

std::optional<std::filesystem::path> FindHelperProgram(const std::filesystem::path& launcher,
                                                       const char* name) {
    const auto folder = launcher.parent_path();
    for (const auto& candidate : {folder / name, folder / LUNAVEL_HELPER_DIR_FROM_BIN / name}) {
        if (auto found = FindProgram(candidate.string())) {
            return found;
        }
    }
    return std::nullopt;
}

} // namespace lunavel
