// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace lunavel::test {

// One program the next login starts: the words it is run with.
using Started = std::vector<std::string>;

// What the next login starts, as systemd's autostart generator reads the autostart folders of the
// current XDG_* variables: each entry's program, and for Lunavel's launcher entry the programs of
// its list that a dry run of the launcher would start. `scratch` receives the generated units.
std::multiset<Started> NextLogin(const std::filesystem::path& scratch);

// The generated units, file name and text, for comparing two readings byte for byte.
std::vector<std::pair<std::string, std::string>>
GeneratedUnits(const std::filesystem::path& scratch);

} // namespace lunavel::test
