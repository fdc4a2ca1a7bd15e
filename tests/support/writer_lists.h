// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "item_file.h"

#include <string>
#include <vector>

namespace lunavel::test {

// The two lists that the crash test's writer saves in turn; large enough that a kill often
// lands in the middle of a save.
inline std::vector<ItemRecord> WriterList(int which) {
    std::vector<ItemRecord> list;
    const std::string prefix = which == 0 ? "Old " : "New ";
    for (int i = 0; i < 3000; ++i) {
        list.push_back({prefix + std::to_string(i), "/apps/" + prefix + "\\ " + std::to_string(i),
                        which == 1});
    }
    return list;
}

} // namespace lunavel::test
