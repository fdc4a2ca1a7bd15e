// SPDX-License-Identifier: GPL-3.0-or-later
#include "hide_request.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace lunavel {
namespace {

// Turns a hide request into one line of tab-separated text and back, and does the same for the
// pid-only report that answers it. Formatting empties a name that would break the line, so parsing
// can split on tabs with no escape rule. Parsing fills the names by position and leaves the
// defaults of HideRequest where the line ends early, so both directions must keep the same field
// order. Requests and reports take their pid through the same check.
constexpr char kSeparator = '\t';
constexpr std::string_view kHide = "hide";
constexpr std::string_view kReport = "report";

std::string_view Field(std::string_view name) {
    return name.find_first_of("\t\n\r") == std::string_view::npos ? name : std::string_view();
}

// The line split on tabs: one field at least.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const auto end = line.find(kSeparator, start);
        fields.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return fields;
        }
        start = end + 1;
    }
}

std::optional<pid_t> ParsePid(std::string_view number) {
    pid_t pid = 0;
    const auto* end = number.data() + number.size();
    const auto parsed = std::from_chars(number.data(), end, pid);
    // The whole text must be the number: "12x" stops short of the end, and "-5" parses but falls
    // to the lower bound.
    if (number.empty() || parsed.ec != std::errc{} || parsed.ptr != end || pid <= 1) {
        return std::nullopt;
    }
    return pid;
}

std::string Actions(const HideRequest& request) {
    std::string actions(request.hide ? kHide : std::string_view());
    if (request.report) {
        actions.append(actions.empty() ? "" : " ").append(kReport);
    }
    return actions;
}

// Words it does not know are passed over.
void ReadActions(std::string_view actions, HideRequest& request) {
    // The default of true is for lines that lack this field; once it is there, its words decide,
    // so "report" alone turns hiding off.
    request.hide = false;
    for (std::size_t start = 0; start <= actions.size();) {
        const auto end = std::min(actions.find(' ', start), actions.size());
        const auto word = actions.substr(start, end - start);
        request.hide = request.hide || word == kHide;
        request.report = request.report || word == kReport;
        start = end + 1;
    }
}

} // namespace

std::string FormatHideRequest(const HideRequest& request) {
    std::string line = std::to_string(request.pid);
    for (const std::string_view name :
         {request.windowClass, request.desktopId, request.executable}) {
        line.append(1, kSeparator).append(Field(name));
    }
    return line.append(1, kSeparator).append(Actions(request)).append(1, '\n');
}

std::optional<HideRequest> ParseHideRequest(std::string_view line) {
    const auto fields = Fields(line);
    const auto pid = ParsePid(fields.front());
    if (!pid) {
        return std::nullopt;
    }
    HideRequest request;
    request.pid = *pid;
    const std::array<std::string*, 3> names{&request.windowClass, &request.desktopId,
                                            &request.executable};
    // A short line is accepted: "42" and a tab and "foo" sets the first name and leaves the other
    // two empty.
    for (std::size_t i = 0; i < names.size() && i + 1 < fields.size(); ++i) {
        *names[i] = fields[i + 1];
    }
    if (fields.size() > names.size() + 1) {
        ReadActions(fields[names.size() + 1], request);
    }
    if (!request.hide && !request.report) {
        return std::nullopt;
    }
    return request;
}

std::string FormatFirstWindowReport(pid_t program) {
    return std::to_string(program) + "\n";
}

std::optional<pid_t> ParseFirstWindowReport(std::string_view line) {
    return ParsePid(line);
}

} // namespace lunavel
