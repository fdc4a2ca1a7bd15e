// SPDX-License-Identifier: GPL-3.0-or-later
#include "exact_remainder.h"

#include <cmath>
#include <limits>

namespace lunavel {

// The remainder of x / y with the sign of x: long division by y scaled with powers of two, where
// every scaling and every subtraction is exact (scaled <= remainder < 2 * scaled).
double ExactRemainder(double x, double y) noexcept {
    if (std::isnan(x) || std::isnan(y) || std::isinf(x) || y == 0.0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double divisor = std::fabs(y);
    double remainder = std::fabs(x);
    if (std::isinf(divisor) || remainder < divisor) {
        return x;
    }
    double scaled = divisor;
    while (scaled * 2.0 <= remainder) {
        scaled *= 2.0;
    }
    for (;;) {
        if (remainder >= scaled) {
            remainder -= scaled;
        }
        if (scaled == divisor) {
            break;
        }
        scaled *= 0.5;
    }
    return std::copysign(remainder, x);
}

} // namespace lunavel
