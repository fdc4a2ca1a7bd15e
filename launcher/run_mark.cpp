// SPDX-License-Identifier: GPL-3.0-or-later
#include "run_mark.h"

#include "file_io.h"

#include <charconv>
#include <cstdint>
#include <ctime>

namespace lunavel {
namespace {

// The kernel's name for this boot, 36 characters; empty where it cannot be read.
const std::string& BootId() {
    // The static keeps the first result for the whole process, a failed read included, so marks
    // made and marks checked here compare against the same id.
    static const std::string id = [] {
        std::string text = ReadWholeFile("/proc/sys/kernel/random/boot_id", 64).value_or({});
        while (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        return text.size() == 36 ? text : std::string();
    }();
    return id;
}

// Milliseconds since the boot, the time spent suspended included.
std::int64_t SinceBoot() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

std::string RunMarkNow() {
    return BootId() + "/" + std::to_string(SinceBoot());
}

bool IsLiveRunMark(std::string_view mark) {
    const auto slash = mark.find('/');
    // An empty id must be refused first: a mark made without one, such as "/5000", would otherwise
    // match it.
    if (BootId().empty() || slash == std::string_view::npos || mark.substr(0, slash) != BootId()) {
        return false;
    }
    const auto digits = mark.substr(slash + 1);
    std::int64_t start = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), start);
    // from_chars stops at the first character that is no digit, so "12x" fails on the end; it
    // would accept "-12", hence the test of the sign.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
        digits.front() == '-' || digits.front() == '+') {
        return false;
    }
    const std::int64_t age = SinceBoot() - start;
    // With a lifetime of 10000 ms, a mark of 52000 counts until 62000; a later start than now
    // gives a negative age.
    return age >= 0 && age <= kRunMarkLifetime.count();
}

} // namespace lunavel
