// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_id_match.h"

#include <algorithm>

namespace lunavel {
namespace {

// Only the 26 ASCII capitals fold, whatever the locale, so every other byte, such as part of a
// UTF-8 letter, must match exactly.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// An empty name equals nothing, not even another empty one, so a window without an app_id never
// matches.
bool SameWithoutCase(std::string_view a, std::string_view b) {
    return !a.empty() &&
           std::ranges::equal(a, b, [](char x, char y) { return Lower(x) == Lower(y); });
}

} // namespace

std::vector<std::string> AppIdsOfLaunch(const HideRequest& request) {
    if (!request.windowClass.empty()) {
        return {request.windowClass};
    }
    std::vector<std::string> names;
    // Empty names are left out, so the list itself can be empty, and then no window matches.
    for (const auto* name : {&request.desktopId, &request.executable}) {
        if (!name->empty()) {
            names.push_back(*name);
        }
    }
    return names;
}

bool AppIdMatches(const HideRequest& request, std::string_view appId) {
    return std::ranges::any_of(AppIdsOfLaunch(request),
                               [appId](const auto& name) { return SameWithoutCase(name, appId); });
}

bool IsToplevelOfLaunch(const HideRequest& request, std::uint64_t arrivedBefore,
                        std::uint64_t arrival, std::string_view appId) {
    // With three toplevels before the launch, arrival 3 is old and arrival 4 is new.
    return arrival > arrivedBefore && AppIdMatches(request, appId);
}

} // namespace lunavel
