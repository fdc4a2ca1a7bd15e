// SPDX-License-Identifier: GPL-3.0-or-later
// Turns Lunavel's GNOME Shell extension on as lunavel's button and wizard do, in the session it
// runs in: the tests' way to do it as the session's user.
#include "system_services.h"

#include <cstdio>

int main() {
    const auto turnedOn = lunavel::TurnOnHidingExtension();
    if (!turnedOn) {
        std::fprintf(stderr, "%s\n", turnedOn.error().detail.c_str());
    }
    return turnedOn ? 0 : 1;
}
