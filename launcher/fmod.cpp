// SPDX-License-Identifier: GPL-3.0-or-later
// fmod for the launcher alone, so that it loads libc and nothing else: pugixml's XPath refers to
// it, the static libm's sets errno through a symbol private to one libc release (a package built
// with it installs on that release only), and the shared libm is one more library at every login.
#include "exact_remainder.h"

extern "C" double fmod(double x, double y) noexcept {
    return lunavel::ExactRemainder(x, y);
}
