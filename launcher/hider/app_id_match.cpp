// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_id_match.h"

#include <algorithm>

namespace lunavel {
namespace {

char Lower(char c) {
    // Only ASCII letters are folded, whatever the locale; other bytes must match exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameWithoutCase(std::string_view a, std::string_view b) {
    // Without this, an empty desktop ID or executable would match a window whose app_id is empty.
    return !a.empty() &&
           std::ranges::equal(a, b, [](char x, char y) { return Lower(x) == Lower(y); });
}

} // namespace

bool AppIdMatches(const HideRequest& request, std::string_view appId) {
    if (!request.windowClass.empty()) {
        return SameWithoutCase(request.windowClass, appId);
    }
    return SameWithoutCase(request.desktopId, appId) || SameWithoutCase(request.executable, appId);
}

bool IsToplevelOfLaunch(const HideRequest& request, std::uint64_t arrivedBefore,
                        std::uint64_t arrival, std::string_view appId) {
    // Arrivals count from 1: after 3 earlier toplevels, number 3 is old and number 4 is new.
    return arrival > arrivedBefore && AppIdMatches(request, appId);
}

} // namespace lunavel
