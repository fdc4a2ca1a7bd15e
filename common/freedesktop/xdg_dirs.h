// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text_language.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace lunavel {

// The base directories of the freedesktop Base Directory standard. A relative value in an
// XDG_* variable is invalid and ignored, as the standard says.
std::optional<std::filesystem::path> HomeDir();
std::optional<std::filesystem::path> ConfigHome();
std::optional<std::filesystem::path> DataHome();
std::optional<std::filesystem::path> StateHome();
std::vector<std::filesystem::path> ConfigDirs();
std::vector<std::filesystem::path> DataDirs();

// Why there is no autostart folder, when ConfigHome() gives none.
inline constexpr LocalizedText kNoAutostartFolderText{
    "The autostart folder cannot be found: neither XDG_CONFIG_HOME nor HOME is set.",
    "Le dossier de démarrage automatique est introuvable : ni XDG_CONFIG_HOME ni HOME n'est "
    "défini."};

} // namespace lunavel
