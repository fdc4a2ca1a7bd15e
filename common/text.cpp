#include "text.h"

#include <algorithm>

namespace lunavel {

std::vector<std::string_view> SplitOn(std::string_view list, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const auto end = list.find(separator);
        parts.push_back(list.substr(0, end));
        if (end == std::string_view::npos) {
            return parts;
        }
        list.remove_prefix(end + 1);
    }
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace lunavel
