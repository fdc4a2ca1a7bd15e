// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lunavel {

// A person's GSettings, through the `gsettings` program with fixed arguments: whatever backend
// the session uses (dconf, a key file) stays its business.

// The value of a key as GVariant text ("['a', 'b']", "true"), without its line break.
Result<std::string> ReadSetting(const std::string& schema, const std::string& key);
Status WriteSetting(const std::string& schema, const std::string& key, const std::string& value);

// The strings of an array of strings in GVariant text ("@as []", "['a', 'it\'s']"); nothing for
// text that is not one.
std::optional<std::vector<std::string>> ParseStringList(std::string_view text);
std::string FormatStringList(const std::vector<std::string>& strings);

} // namespace lunavel
