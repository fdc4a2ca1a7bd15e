// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lunavel {

// Whether the session names a Wayland compositor.
bool HasWaylandDisplay();

// Whether windows of programs that draw through Wayland can be hidden in this session, and why
// not. The values are the exit statuses of `lnvlauncher-hider --probe`.
enum class WaylandHiding {
    Available = 0,  // or no Wayland session: X11 hiding decides
    NoProtocol = 3, // the compositor lets no program minimise another's windows (GNOME)
    NotGranted = 4, // KWin, which grants it only to an installed helper
    Ignored = 5,    // the compositor was asked before and did not minimise (sway)
    Unreachable = 6 // WAYLAND_DISPLAY names no compositor that answers
};

// Decides from the interfaces that the compositor offers, and whether this compositor was seen
// to ignore a request to minimise.
WaylandHiding JudgeWaylandHiding(const std::vector<std::string>& interfaces, bool knownToIgnore);

// The compositors seen to ignore a request to minimise are remembered by their program, under
// the state folder, so that the person is told without another try.
std::optional<std::filesystem::path> IgnoringCompositorsFile();
bool IsKnownToIgnore(const std::filesystem::path& list, const std::filesystem::path& compositor);
void RememberAnswer(const std::filesystem::path& list, const std::filesystem::path& compositor,
                    bool ignored);

} // namespace lunavel
