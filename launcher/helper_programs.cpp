// SPDX-License-Identifier: GPL-3.0-or-later
#include "helper_programs.h"

#include "system_services.h"

#include <array>

namespace lunavel {

namespace {

// The order matters: both searches take the first match, so a helper beside the program wins over
// one in the helper folder. A program path without a folder part gives a bare name as the first
// candidate.
std::array<std::filesystem::path, 2> HelperPlaces(const std::filesystem::path& program,
                                                  const char* name) {
    const auto folder = program.parent_path();
    return {folder / name, folder / LUNAVEL_HELPER_DIR_FROM_BIN / name};
}

} // namespace

std::optional<std::filesystem::path> FindHelperProgram(const std::filesystem::path& launcher,
                                                       const char* name) {
    for (const auto& candidate : HelperPlaces(launcher, name)) {
        if (auto found = FindProgram(candidate.string())) {
            return found;
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> FindHelperModule(const std::filesystem::path& program,
                                                      const char* name) {
    for (const auto& candidate : HelperPlaces(program, name)) {
        // With an error code, a missing or unreadable place gives false instead of throwing, so
        // the search goes on to the next candidate.
        std::error_code unreadable;
        if (std::filesystem::is_regular_file(candidate, unreadable)) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace lunavel
