// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hide_request.h"

#include <cstdint>
#include <string_view>

namespace lunavel {

// Whether a window's Wayland app_id names the launched program, without letter case: the entry's
// StartupWMClass when it gives one (the entry says what its windows are called), else the desktop
// file ID or the executable's name, which toolkits take by default.
bool AppIdMatches(const HideRequest& request, std::string_view appId);

// Whether a toplevel is one of the launched program's: new since the launch (it arrived after the
// `arrivedBefore` toplevels that were there already) and named as the program.
bool IsToplevelOfLaunch(const HideRequest& request, std::uint64_t arrivedBefore,
                        std::uint64_t arrival, std::string_view appId);

} // namespace lunavel
