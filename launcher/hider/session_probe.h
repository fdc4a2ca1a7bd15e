// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system_services.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lunavel {

// Whether the session names a Wayland compositor.
bool HasWaylandDisplay();

// Decides from the interfaces that the compositor offers, and whether this compositor was seen
// to ignore a request to minimise.
HidingHere JudgeWaylandHiding(const std::vector<std::string>& interfaces, bool knownToIgnore);

// The compositors seen to ignore a request to minimise are remembered by their program, under
// the state folder, so that the person is told without another try.
std::optional<std::filesystem::path> IgnoringCompositorsFile();
bool IsKnownToIgnore(const std::filesystem::path& list, const std::filesystem::path& compositor);
void RememberAnswer(const std::filesystem::path& list, const std::filesystem::path& compositor,
                    bool ignored);

} // namespace lunavel
