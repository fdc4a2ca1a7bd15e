// SPDX-License-Identifier: GPL-3.0-or-later
// Which application a desktop entry is, and whether the session starts it itself.
#include "autostart.h"
#include "desktop_entry.h"
#include "launch_plan.h"
#include "system_services.h"
#include "xdg_dirs.h"

#include <algorithm>

namespace lunavel {
namespace {

bool IsIn(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& folders) {
    return std::ranges::find(folders, folder) != folders.end();
}

// The Desktop Entry standard's ID: the path below an applications folder, '/' written '-'.
std::optional<std::string> IdBelow(const std::filesystem::path& item,
                                   const std::vector<std::filesystem::path>& applications) {
    for (const auto& folder : applications) {
        const auto relative = item.lexically_relative(folder);
        if (!relative.empty() && *relative.begin() != "..") {
            auto id = relative.string();
            std::ranges::replace(id, '/', '-');
            return id;
        }
    }
    return std::nullopt;
}

// An entry's ID ends with the file name of any file it can be ("kde-b.desktop" for kde/b.desktop):
// a test on two strings that spares most items of a long list the folder comparisons.
bool SomeIdEndsWith(const AutostartFiles& entries, const std::string& fileName) {
    return std::ranges::any_of(entries, [&fileName](const auto& entry) {
        const std::string_view id = entry.first;
        return id == fileName || (id.size() > fileName.size() && id.ends_with(fileName) &&
                                  id[id.size() - fileName.size() - 1] == '-');
    });
}

} // namespace

ApplicationFolders ApplicationFoldersOf(const LoginItemsList::Source& source) {
    ApplicationFolders folders;
    folders.named = source.systemFolders;
    if (source.userFolder) {
        folders.named.push_back(*source.userFolder);
    }
    if (source.dataHome) {
        folders.named.push_back(*source.dataHome / "lunavel" / "autostart");
        folders.applications.push_back(*source.dataHome / "applications");
    }
    for (const auto& folder : DataDirs()) {
        folders.applications.push_back(folder / "applications");
    }
    return folders;
}

std::optional<std::string> ApplicationIdIn(const std::filesystem::path& item,
                                           const ApplicationFolders& folders) {
    if (!IsDesktopEntryPath(item) || !item.is_absolute()) {
        return std::nullopt;
    }
    const auto plain = item.lexically_normal();
    if (IsIn(plain.parent_path(), folders.named)) {
        return plain.filename().string();
    }
    return IdBelow(plain, folders.applications);
}

std::optional<std::string> ApplicationId(const std::filesystem::path& item) {
    return ApplicationIdIn(item, ApplicationFoldersOf(OpenLoginItemsList().source()));
}

struct SessionStartups::State {
    ApplicationFolders folders;
    AutostartFiles entries;
    AutostartContext context;
};

// The folders are listed once: a list of many items costs one look at each folder.
SessionStartups::SessionStartups() {
    const auto list = OpenLoginItemsList();
    auto state = std::make_shared<State>();
    state->folders = ApplicationFoldersOf(list.source());
    // A folder that cannot be read hides nothing from the launcher: it then starts every item.
    static_cast<void>(ListAutostartFiles(list.source(), state->entries));
    state->context = {CurrentDesktops(), ProgramInstalled};
    state_ = std::move(state);
}

bool SessionStartups::StartsItself(const std::filesystem::path& item) const {
    if (!SomeIdEndsWith(state_->entries, item.filename().string())) {
        return false;
    }
    const auto id = ApplicationIdIn(item, state_->folders);
    if (!id) {
        return false;
    }
    const auto found = state_->entries.find(*id);
    if (found == state_->entries.end()) {
        return false;
    }
    return SessionStarts(
        EvaluateAutostartEntry(*id, LoadDesktopEntry(found->second).value_or({}), state_->context));
}

} // namespace lunavel
