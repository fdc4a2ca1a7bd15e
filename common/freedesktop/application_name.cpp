// SPDX-License-Identifier: GPL-3.0-or-later
// The name under which an application is listed.
#include "desktop_entry.h"
#include "file_io.h"
#include "system_services.h"

namespace lunavel {

std::string ApplicationDisplayName(const std::filesystem::path& item) {
    if (IsDesktopEntryPath(item)) {
        const auto contents = ReadWholeFile(item, kMaxDesktopEntryBytes);
        if (contents.kind == FileContents::Kind::Ok) {
            auto name = DesktopEntry::Parse(contents.text).string("Name");
            if (!name.empty()) {
                return name;
            }
        }
    }
    return item.stem().string();
}

} // namespace lunavel
