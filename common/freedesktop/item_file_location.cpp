// SPDX-License-Identifier: GPL-3.0-or-later
// Where the item file lives on a freedesktop system.
#include "item_file.h"
#include "xdg_dirs.h"

namespace lunavel {

std::optional<std::filesystem::path> ItemFileLocation() {
    if (auto config = ConfigHome()) {
        return *config / "lunavel.xql";
    }
    return std::nullopt;
}

} // namespace lunavel
