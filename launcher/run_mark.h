// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace lunavel {

// How long after its start a launcher run's mark still counts: long enough for the programs it
// starts to start a launcher in turn, short enough that a person's own start later in the session
// is never taken for one.
inline constexpr std::chrono::milliseconds kRunMarkLifetime = std::chrono::seconds(10);

// The mark that a launcher run starting now gives the programs it starts: this boot and the
// moment, "BOOT-ID/MILLISECONDS" since the boot.
std::string RunMarkNow();

// Whether a mark names a run of this boot that started at most kRunMarkLifetime ago. Anything
// else, such as "1", an empty value or a mark from another boot, is no mark.
bool IsLiveRunMark(std::string_view mark);

} // namespace lunavel
