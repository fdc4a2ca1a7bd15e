/*
 * Takes the locale name from the first non-empty of LC_ALL, LC_MESSAGES and LANG, or an empty
 * string, and tests whether a name contains "fr" in either case, as "fr_CA.UTF-8" does.
 */
#include "locale_probe.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace lunavel {

std::string LocaleProbe() {
    for (const char* name : std::array{"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') {
            return value;
        }
    }
    return {};
}

bool IsFrenchLocale(std::string_view locale) {
    const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    const std::string_view fr = "fr";
    return !std::ranges::search(locale, fr, {}, lower).empty();
}

} // namespace lunavel
