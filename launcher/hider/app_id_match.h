// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hide_request.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lunavel {

// The app_ids that name the launched program's windows: the entry's StartupWMClass when it gives
// one (the entry says what its windows are called), else the desktop file ID and the executable's
// name, which toolkits take by default.
std::vector<std::string> AppIdsOfLaunch(const HideRequest& request);

// Whether a window's Wayland app_id is one of the launch's, without letter case.
bool AppIdMatches(const HideRequest& request, std::string_view appId);

// Whether a toplevel is one of the launched program's: new since the launch (it arrived after the
// `arrivedBefore` toplevels that were there already) and named as the program.
bool IsToplevelOfLaunch(const HideRequest& request, std::uint64_t arrivedBefore,
                        std::uint64_t arrival, std::string_view appId);

} // namespace lunavel
