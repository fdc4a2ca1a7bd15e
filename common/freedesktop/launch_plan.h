// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktop_entry.h"
#include "system_services.h"

#include <filesystem>
#include <string>

namespace lunavel {

// What launching the desktop entry at `item` runs, from its text already parsed: PlanLaunch's rules
// for a caller that has read the entry for its own reasons too, so that it is read once.
PlannedLaunch PlanDesktopEntry(const std::filesystem::path& item, const DesktopEntry& entry);

// Whether FindProgram finds the program: a TryExec value's check.
bool ProgramInstalled(const std::string& program);

} // namespace lunavel
