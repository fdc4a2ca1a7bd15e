// SPDX-License-Identifier: GPL-3.0-or-later
// The name under which an application is listed.
#include "desktop_entry.h"
#include "locale_probe.h"
#include "system_services.h"

namespace lunavel {
namespace {

// The entry's value of a localestring key in the person's locale; empty when the item is no
// readable desktop entry or has no such key.
std::string LocalisedValue(const std::filesystem::path& item, const std::string& key) {
    if (!IsDesktopEntryPath(item)) {
        return {};
    }
    return LoadDesktopEntry(item).value_or({}).localeString(key, LocaleProbe());
}

} // namespace

std::string ApplicationDisplayName(const std::filesystem::path& item) {
    std::string name = LocalisedValue(item, "Name");
    return name.empty() ? item.stem().string() : name;
}

std::string ApplicationComment(const std::filesystem::path& item) {
    return LocalisedValue(item, "Comment");
}

} // namespace lunavel
