// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of an item: a desktop entry's Icon key, else what the file is.
#include "desktop_entry.h"
#include "launch_plan.h"
#include "system_services.h"

#include <sys/stat.h>

namespace lunavel {
namespace {

using Kind = ItemIconSource::Kind;

ItemIconSource KindOfFile(const std::filesystem::path& item) {
    struct stat info {};
    if (::stat(item.c_str(), &info) != 0) {
        return {Kind::Missing, {}};
    }
    return {S_ISDIR(info.st_mode) ? Kind::Folder : Kind::Generic, {}};
}

ItemIconSource DesktopEntryIcon(const std::filesystem::path& entry) {
    const auto loaded = LoadDesktopEntry(entry);
    if (!loaded) {
        return loaded.error().kind == ReadFault::Missing ? ItemIconSource{Kind::Missing, {}}
                                                         : KindOfFile(entry);
    }
    // An entry whose program is not installed starts nothing, as if it were gone.
    const auto planned = PlanDesktopEntry(entry, *loaded);
    if (!planned && planned.error().kind == LaunchFault::ProgramNotFound) {
        return {Kind::Missing, {}};
    }
    auto name = loaded->string("Icon");
    if (name.empty()) {
        return {Kind::Generic, {}};
    }
    return {name.front() == '/' ? Kind::File : Kind::Named, std::move(name)};
}

} // namespace

ItemIconSource ItemIcon(const std::filesystem::path& item) {
    return IsDesktopEntryPath(item) ? DesktopEntryIcon(item) : KindOfFile(item);
}

} // namespace lunavel
