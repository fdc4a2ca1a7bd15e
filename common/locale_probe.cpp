// SPDX-License-Identifier: GPL-3.0-or-later
#include "locale_probe.h"

#include "text.h"

#include <array>
#include <cstdlib>

namespace lunavel {

// Picks French or English from the environment: the first of LC_ALL, LC_MESSAGES and LANG that is
// set and not empty decides alone.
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
    // Adding to `at`, not subtracting from size(), keeps the unsigned bound from wrapping for an
    // empty locale.
    for (std::size_t at = 0; at + 2 <= locale.size(); ++at) {
        if (EqualsIgnoringAsciiCase(locale.substr(at, 2), "fr")) {
            return true;
        }
    }
    return false;
}

TextLanguage LocaleTextLanguage() {
    return IsFrenchLocale(LocaleProbe()) ? TextLanguage::French : TextLanguage::English;
}

} // namespace lunavel
