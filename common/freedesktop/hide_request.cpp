// SPDX-License-Identifier: GPL-3.0-or-later
#include "hide_request.h"

#include <array>
#include <charconv>

namespace lunavel {
namespace {

constexpr char kSeparator = '\t';

std::string_view Field(std::string_view name) {
    return name.find_first_of("\t\n\r") == std::string_view::npos ? name : std::string_view();
}

// The next field of the line, which loses it and its separator.
std::string_view TakeField(std::string_view& line) {
    const auto end = line.find(kSeparator);
    const auto field = line.substr(0, end);
    line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
    return field;
}

} // namespace

std::string FormatHideRequest(const HideRequest& request) {
    std::string line = std::to_string(request.pid);
    for (const std::string_view name :
         {request.windowClass, request.desktopId, request.executable}) {
        line.append(1, kSeparator).append(Field(name));
    }
    return line.append(1, '\n');
}

std::optional<HideRequest> ParseHideRequest(std::string_view line) {
    const auto number = TakeField(line);
    HideRequest request;
    const auto* end = number.data() + number.size();
    const auto parsed = std::from_chars(number.data(), end, request.pid);
    if (number.empty() || parsed.ec != std::errc{} || parsed.ptr != end || request.pid <= 1) {
        return std::nullopt;
    }
    const std::array<std::string*, 3> names{&request.windowClass, &request.desktopId,
                                            &request.executable};
    for (auto* name : names) {
        *name = TakeField(line);
    }
    return request;
}

} // namespace lunavel
