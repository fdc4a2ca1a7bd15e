// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text_language.h"

#include <string>
#include <string_view>

namespace lunavel {

// The user's locale as the environment gives it: the first non-empty of LC_ALL, LC_MESSAGES and
// LANG; empty when none is set.
std::string LocaleProbe();

// French when the locale text holds "fr" anywhere, in any letter case: fr_FR, fr_CA, en_FR.
bool IsFrenchLocale(std::string_view locale);

// The language of the user's locale by the rule above: French or English.
TextLanguage LocaleTextLanguage();

} // namespace lunavel
