// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

namespace lunavel {

// Has the hider iconify the first windows that the program, just started, maps. Returns at once;
// where windows cannot be hidden the program simply shows them.
void HideWindowsOf(pid_t program);

} // namespace lunavel
