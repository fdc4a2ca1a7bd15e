// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gnome_shell_forms.h"
#include "system_services.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lunavel {

// Whether the Wayland compositor is GNOME Shell, which hides through Lunavel's extension, rather
// than plain mutter or another compositor.
bool IsGnomeShell(const std::filesystem::path& compositor);

// The form of the extension that this shell loads, by its version ("43.9"); nothing when neither
// form is for it.
std::optional<GnomeShellForm> FormForShell(std::string_view shellVersion);

// What org.gnome.shell says of extensions.
struct GnomeShellSettings {
    std::vector<std::string> enabled;  // enabled-extensions
    std::vector<std::string> disabled; // disabled-extensions, which wins over enabled
    bool userExtensionsOff = false;    // disable-user-extensions: every extension off
};

// The person's settings, through the gsettings program; nothing when they cannot be read.
std::optional<GnomeShellSettings> ReadGnomeShellSettings();

// What the probe finds out about this GNOME Shell and the extension.
struct GnomeShellFacts {
    bool extensionRunning = false;           // its bus name is owned
    std::optional<std::string> shellVersion; // when the shell tells it
    std::vector<std::string> installed;      // the UUIDs of the forms whose files are installed
    std::optional<GnomeShellSettings> settings;
};

HidingHere JudgeGnomeShellHiding(const GnomeShellFacts& facts);

// Asks the session bus, GSettings and the extension folders.
GnomeShellFacts ReadGnomeShellFacts();

} // namespace lunavel
