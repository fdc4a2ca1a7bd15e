// SPDX-License-Identifier: GPL-3.0-or-later
// The applications that the desktop's menus show, for choosing one by its name.
#include "autostart.h"
#include "desktop_entry.h"
#include "launch_plan.h"
#include "locale_probe.h"
#include "system_services.h"
#include "xdg_dirs.h"

#include <algorithm>
#include <map>
#include <system_error>

namespace lunavel {
namespace {

std::vector<std::filesystem::path> ApplicationsFolders() {
    std::vector<std::filesystem::path> folders;
    if (const auto home = DataHome()) {
        folders.push_back(*home / "applications");
    }
    for (const auto& folder : DataDirs()) {
        folders.push_back(folder / "applications");
    }
    return folders;
}

// The desktop file ID of an entry below an applications folder: its path there, '/' as '-'.
std::string DesktopFileId(const std::filesystem::path& folder, const std::filesystem::path& entry) {
    std::string id = entry.lexically_relative(folder).string();
    std::ranges::replace(id, '/', '-');
    return id;
}

// The entry that decides each desktop file ID: the first folder's. A folder that is missing or
// cannot be read holds none.
std::map<std::string, std::filesystem::path> EntriesById() {
    namespace fs = std::filesystem;
    std::map<std::string, fs::path> entries;
    for (const auto& folder : ApplicationsFolders()) {
        std::error_code error;
        fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied,
                                              error);
        for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
            // A file that cannot be looked at is skipped; the walk goes on.
            std::error_code unreadable;
            if (IsDesktopEntryPath(walk->path()) && walk->is_regular_file(unreadable)) {
                entries.try_emplace(DesktopFileId(folder, walk->path()), walk->path());
            }
        }
    }
    return entries;
}

// What a menu shows: an application for this desktop, not hidden or kept out of menus, whose
// program is installed. Whether it starts at login plays no part here.
bool MenuShows(const std::string& id, const std::filesystem::path& path, const DesktopEntry& entry,
               const AutostartContext& context) {
    const AutostartVerdict verdict = EvaluateAutostartEntry(id, entry, context);
    return (verdict == AutostartVerdict::Listed || verdict == AutostartVerdict::Disabled) &&
           PlanDesktopEntry(path, entry).ok();
}

} // namespace

std::vector<InstalledApplication> InstalledApplications() {
    const AutostartContext context{CurrentDesktops(), ProgramInstalled};
    const std::string locale = LocaleProbe();
    std::vector<InstalledApplication> applications;
    for (const auto& [id, path] : EntriesById()) {
        const DesktopEntry entry = LoadDesktopEntry(path).value_or({});
        if (MenuShows(id, path, entry, context)) {
            std::string name = entry.localeString("Name", locale);
            applications.push_back({path, name.empty() ? path.stem().string() : std::move(name)});
        }
    }
    return applications;
}

} // namespace lunavel
