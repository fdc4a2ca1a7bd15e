// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lunavel {

// What fmod gives, computed with nothing but exact arithmetic: the launcher's own fmod.
double ExactRemainder(double x, double y) noexcept;

} // namespace lunavel
