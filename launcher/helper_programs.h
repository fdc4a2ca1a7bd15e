// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>

namespace lunavel {

inline constexpr const char* kMessageProgram = "lnvlauncher-message";
inline constexpr const char* kWindowHiderProgram = "lnvlauncher-hider";

// A helper program of the launcher: beside it in a build tree, under libexec once installed.
std::optional<std::filesystem::path> FindHelperProgram(const std::filesystem::path& launcher,
                                                       const char* name);

// A module that `program` loads, found in the same places; modules are installed unexecutable.
std::optional<std::filesystem::path> FindHelperModule(const std::filesystem::path& program,
                                                      const char* name);

} // namespace lunavel
