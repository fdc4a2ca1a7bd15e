// SPDX-License-Identifier: GPL-3.0-or-later
#include "exact_remainder.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace lunavel {
namespace {

// Bit for bit what libm gives, NaNs alike whatever their payload.
void ExpectSameAsLibm(double x, double y) {
    const double expected = std::fmod(x, y);
    const double got = ExactRemainder(x, y);
    // fmod gives NaN for an infinite x, a zero y or a NaN operand; the early return keeps such
    // results from the bit comparison below.
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(got)) << x << " % " << y;
        return;
    }
    // Comparing bits tells the zeros apart: fmod(-1.0, 1.0) is -0.0, and == would accept 0.0 for
    // it.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected))
        << x << " % " << y << ": " << got << " against " << expected;
}

TEST(ExactRemainder, IsWhatLibmGivesForEveryKindOfValue) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double tiny = std::numeric_limits<double>::denorm_min();
    constexpr double huge = std::numeric_limits<double>::max();
    const double values[] = {0.0, -0.0, 1.0, -1.0, 0.1, 3.0, -7.5, 1e300, -1e-300, tiny, -tiny,
                             huge, -huge, inf, -inf, nan, 5e-324 * 3, 2.5, 1e16 + 1};
    // Each value serves as dividend and as divisor, itself included, so both orders of a pair are
    // covered.
    for (const double x : values) {
        for (const double y : values) {
            ExpectSameAsLibm(x, y);
        }
    }
    // The fixed seed draws the same numbers on every run, so a failure can be repeated.
    std::mt19937_64 random(42);
    for (int i = 0; i < 20000; ++i) {
        // Random bits spread the exponents over the whole range, so the operands often differ
        // hugely in size.
        ExpectSameAsLibm(std::bit_cast<double>(random()), std::bit_cast<double>(random()));
    }
}

} // namespace
} // namespace lunavel
