// SPDX-License-Identifier: GPL-3.0-or-later
// The user's login items on a freedesktop desktop: the entries of the XDG autostart folders. The
// rules live in autostart.cpp; this walks the folders and changes files.
#include "autostart.h"
#include "desktop_entry.h"
#include "file_io.h"
#include "item_file.h"
#include "launch_plan.h"
#include "system_services.h"
#include "takeover_record.h"
#include "text_language.h"
#include "xdg_dirs.h"

#include <cerrno>
#include <dirent.h>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace lunavel {
namespace {

// Built by appending: GCC 12 at -O3 warns wrongly about `"\"" + path.string() + "\""`.
std::string DoubleQuoted(const std::filesystem::path& path) {
    std::string quoted = "\"";
    quoted += path.native();
    quoted += '"';
    return quoted;
}

// Adds the entries of one folder whose names no earlier folder had. A folder that does not exist
// holds no entry.
Status AddFolder(const std::filesystem::path& folder, AutostartFiles& files) {
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), ::closedir);
    if (!entries) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return Status::Ok();
        }
        return Status::Failure(Localized({"The autostart folder %1 cannot be read: %2.",
                                          "Le dossier de démarrage automatique %1 ne peut pas "
                                          "être lu : %2."},
                                         {DoubleQuoted(folder), ErrnoText(errno)}));
    }
    while (const dirent* entry = ::readdir(entries.get())) {
        const std::string_view name(entry->d_name);
        if (name.size() > 8 && name.ends_with(".desktop") && entry->d_type != DT_DIR) {
            files.try_emplace(std::string(name), folder / name);
        }
    }
    return Status::Ok();
}

bool IsRegularFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsUserEntry(const LoginItemsList::Source& source, const LoginItem& item) {
    return source.userFolder && item.file.parent_path() == *source.userFolder;
}

bool HasSystemEntry(const LoginItemsList::Source& source, const std::string& name) {
    for (const auto& folder : source.systemFolders) {
        std::error_code ignored;
        if (std::filesystem::exists(folder / name, ignored)) {
            return true;
        }
    }
    return false;
}

bool Fail(LoginItemsList& list, LoginItemsStatus status, std::string detail) {
    list.setOutcome(status, std::move(detail));
    return false;
}

bool HasUserFolder(LoginItemsList& list) {
    return list.source().userFolder ||
           Fail(list, kLoginItemsNoUserFolder, Localized(kNoAutostartFolderText));
}

std::optional<std::string> ReadEntryText(LoginItemsList& list, const std::filesystem::path& file) {
    auto contents = ReadWholeFile(file, kMaxDesktopEntryBytes);
    switch (contents.kind) {
    case FileContents::Kind::Ok:
        return std::move(contents.text);
    case FileContents::Kind::Missing:
        Fail(list, kLoginItemsEntryUnreadable,
             Localized({"%1 does not exist any more.", "%1 n'existe plus."}, {DoubleQuoted(file)}));
        return std::nullopt;
    case FileContents::Kind::Failed:
        break;
    }
    Fail(list, kLoginItemsEntryUnreadable,
         Localized({"%1 cannot be read: %2.", "%1 ne peut pas être lu : %2."},
                   {DoubleQuoted(file), contents.error}));
    return std::nullopt;
}

std::optional<std::filesystem::path> CopyPath(LoginItemsList& list, const LoginItem& item) {
    const auto& dataHome = list.source().dataHome;
    if (!dataHome) {
        Fail(list, kLoginItemsNoDataFolder,
             Localized({"There is no folder to keep %1 in: neither XDG_DATA_HOME nor HOME is set.",
                        "Il n'y a aucun dossier où garder %1 : ni XDG_DATA_HOME ni HOME n'est "
                        "défini."},
                       {DoubleQuoted(item.file)}));
        return std::nullopt;
    }
    return *dataHome / "lunavel" / "autostart" / item.name;
}

bool IsStorable(LoginItemsList& list, const std::filesystem::path& path) {
    switch (FindPathFault(path.string())) {
    case PathFault::None:
        return true;
    case PathFault::Backslash:
        return Fail(list, kLoginItemsPathNotStorable,
                    Localized({"%1 holds a backslash, which Lunavel's list cannot keep.",
                               "%1 contient une barre oblique inverse, que la liste de Lunavel "
                               "ne peut pas garder."},
                              {DoubleQuoted(path)}));
    case PathFault::NonXmlCharacter:
        break;
    }
    return Fail(list, kLoginItemsPathCharacterNotStorable,
                Localized({"%1 holds a character that Lunavel's list cannot keep, such as a "
                           "control character.",
                           "%1 contient un caractère que la liste de Lunavel ne peut pas garder, "
                           "comme un caractère de contrôle."},
                          {DoubleQuoted(path)}));
}

// The user's entry as it is now, kept under the data folder and on disk before anything relies on
// it: what it runs outlives its removal.
std::optional<std::filesystem::path> PreserveUserEntry(LoginItemsList& list,
                                                       const LoginItem& item) {
    const auto copy = CopyPath(list, item);
    if (!copy || !IsStorable(list, *copy)) {
        return std::nullopt;
    }
    const auto text = ReadEntryText(list, item.file);
    if (!text) {
        return std::nullopt;
    }
    // Never through a link at the copy's name: the copy is Lunavel's own file.
    if (const auto written = ReplaceFileAtomically(*copy, *text, Flush::ToDisk, Links::Replace);
        !written) {
        Fail(list, kLoginItemsCopyFailed,
             Localized({"A copy of %1 cannot be kept: %2.",
                        "Une copie de %1 ne peut pas être gardée : %2."},
                       {DoubleQuoted(item.file), written.error()}));
        return std::nullopt;
    }
    return copy;
}

std::string TurnedOffText(std::string_view text) {
    return SetDesktopEntryKey(SetDesktopEntryKey(text, kTurnedOffKey, "true"), "Hidden", "true");
}

// Writes `to` as `from` with Hidden=true, everything else kept.
void WriteHidden(LoginItemsList& list, const std::filesystem::path& from,
                 const std::filesystem::path& to) {
    const auto text = ReadEntryText(list, from);
    if (!text) {
        return;
    }
    // A user's entry may be a link to an application's own entry, which menus and other users
    // read: the link is replaced, never what it leads to.
    if (const auto written =
            ReplaceFileAtomically(to, TurnedOffText(*text), Flush::ToDisk, Links::Replace);
        !written) {
        Fail(list, kLoginItemsHideFailed,
             Localized({"%1 cannot be written to turn the entry off: %2.",
                        "%1 ne peut pas être écrit pour désactiver l'entrée : %2."},
                       {DoubleQuoted(to), written.error()}));
        return;
    }
    list.setOutcome(kLoginItemsOk);
}

bool Recorded(LoginItemsList& list, TurnedOff how, const LoginItem& item) {
    const auto recorded = RecordTurnedOff(list.source(), how, item.name);
    return recorded || Fail(list, kLoginItemsRecordFailed,
                            Localized({"What turns %1 off cannot be recorded: %2.",
                                       "Ce qui désactive %1 ne peut pas être enregistré : %2."},
                                      {DoubleQuoted(item.file), recorded.error()}));
}

void RemoveUserEntry(LoginItemsList& list, const LoginItem& item) {
    if (!PreserveUserEntry(list, item)) {
        return;
    }
    // Deleting it would let a system entry of the same name start again.
    if (HasSystemEntry(list.source(), item.name)) {
        if (Recorded(list, TurnedOff::HiddenInPlace, item)) {
            WriteHidden(list, item.file, item.file);
        }
        return;
    }
    if (!Recorded(list, TurnedOff::Deleted, item)) {
        return;
    }
    if (::unlink(item.file.c_str()) != 0 && errno != ENOENT) {
        Fail(list, kLoginItemsDeleteFailed,
             Localized({"%1 cannot be deleted: %2.", "%1 ne peut pas être supprimé : %2."},
                       {DoubleQuoted(item.file), ErrnoText(errno)}));
        return;
    }
    list.setOutcome(kLoginItemsOk);
}

void HideSystemEntry(LoginItemsList& list, const LoginItem& item) {
    const auto userFile = *list.source().userFolder / item.name;
    if (!Recorded(list, TurnedOff::Masked, item)) {
        return;
    }
    // A user entry of that name, made since the snapshot, is what the desktop reads now.
    WriteHidden(list, IsRegularFile(userFile) ? userFile : item.file, userFile);
}

} // namespace

Status ListAutostartFiles(const LoginItemsList::Source& source, AutostartFiles& files) {
    // The user's folder first: the first file of a name decides it.
    std::vector<std::filesystem::path> folders;
    if (source.userFolder) {
        folders.push_back(*source.userFolder);
    }
    folders.insert(folders.end(), source.systemFolders.begin(), source.systemFolders.end());
    for (const auto& folder : folders) {
        if (auto added = AddFolder(folder, files); !added) {
            return added;
        }
    }
    return Status::Ok();
}

LoginItemsList OpenLoginItemsList() {
    auto source = std::make_shared<LoginItemsList::Source>();
    if (const auto config = ConfigHome()) {
        source->userFolder = *config / "autostart";
    }
    for (const auto& folder : ConfigDirs()) {
        source->systemFolders.push_back(folder / "autostart");
    }
    source->dataHome = DataHome();
    return LoginItemsList(std::move(source));
}

std::vector<LoginItem> SnapshotLoginItems(LoginItemsList& list) {
    if (!HasUserFolder(list)) {
        return {};
    }
    AutostartFiles files;
    if (const auto listed = ListAutostartFiles(list.source(), files); !listed) {
        Fail(list, kLoginItemsFolderUnreadable, listed.error());
        return {};
    }
    const AutostartContext context{CurrentDesktops(), ProgramInstalled};
    std::vector<LoginItem> items;
    for (const auto& [name, file] : files) {
        const auto entry = LoadDesktopEntry(file).entry;
        if (EvaluateAutostartEntry(name, entry, context) == AutostartVerdict::Listed) {
            items.push_back({name, file});
        }
    }
    list.setOutcome(kLoginItemsOk);
    return items;
}

std::optional<std::filesystem::path> ResolveLoginItem(LoginItemsList& list, const LoginItem& item) {
    const auto planned = PlanLaunch(item.file);
    if (planned.error) {
        const auto kind = planned.error->kind;
        const bool unreadable =
            kind == LaunchError::Kind::NotFound || kind == LaunchError::Kind::Unreadable;
        Fail(list, unreadable ? kLoginItemsEntryUnreadable : kLoginItemsProgramNotFound,
             ErrorDescription(*planned.error));
        return std::nullopt;
    }
    if (!IsStorable(list, item.file)) {
        return std::nullopt;
    }
    list.setOutcome(kLoginItemsOk);
    return item.file;
}

void RemoveLoginItem(LoginItemsList& list, const LoginItem& item) {
    if (!HasUserFolder(list)) {
        return;
    }
    if (IsUserEntry(list.source(), item)) {
        RemoveUserEntry(list, item);
    } else {
        HideSystemEntry(list, item);
    }
}

void InsertLoginItem(LoginItemsList& list, const std::string& displayName,
                     const std::filesystem::path& file) {
    if (!HasUserFolder(list)) {
        return;
    }
    std::error_code ignored;
    if (!std::filesystem::exists(file, ignored)) {
        Fail(list, kLoginItemsFileMissing,
             Localized({"%1 does not exist.", "%1 n'existe pas."}, {DoubleQuoted(file)}));
        return;
    }
    const auto planned = PlanLaunch(file);
    if (planned.error) {
        Fail(list, kLoginItemsNotApplication, ErrorDescription(*planned.error));
        return;
    }
    // The program by its full path: the session's PATH at login may differ from this one's.
    auto argv = planned.plan.argv;
    argv.front() = planned.plan.program.string();
    const auto entry = *list.source().userFolder / kLauncherAutostartName;
    const auto written = ReplaceFileAtomically(
        entry, LauncherAutostartText(displayName, argv, planned.plan.workingFolder), Flush::ToDisk,
        Links::Replace);
    if (!written) {
        Fail(list, kLoginItemsWriteFailed,
             Localized({"%1 cannot be written: %2.", "%1 ne peut pas être écrit : %2."},
                       {DoubleQuoted(entry), written.error()}));
        return;
    }
    list.setOutcome(kLoginItemsOk);
}

LoginItemsStatus LoginItemsLastError(const LoginItemsList& list) {
    return list.lastError();
}

Status TurnOffStartupsOf(const std::vector<std::filesystem::path>& items) {
    std::set<std::string, std::less<>> ids;
    for (const auto& item : items) {
        if (auto id = ApplicationId(item)) {
            ids.insert(std::move(*id));
        }
    }
    LoginItemsList list = OpenLoginItemsList();
    const auto snapshot = SnapshotLoginItems(list);
    if (list.lastError() > 0) {
        return Status::Failure(list.lastErrorDetail());
    }
    for (const auto& item : snapshot) {
        if (!ids.contains(item.name)) {
            continue;
        }
        RemoveLoginItem(list, item);
        if (list.lastError() > 0) {
            return Status::Failure(list.lastErrorDetail());
        }
    }
    return Status::Ok();
}

Status KeepCopiesOfAutostartEntries(std::vector<ItemRecord>& records) {
    LoginItemsList list = OpenLoginItemsList();
    const auto& userFolder = list.source().userFolder;
    if (!userFolder) {
        return Status::Ok();
    }
    for (auto& record : records) {
        const std::filesystem::path item = UnescapeStoredPath(record.path);
        if (item.parent_path() != *userFolder || !IsDesktopEntryPath(item)) {
            continue;
        }
        const auto copy = PreserveUserEntry(list, {item.filename().string(), item});
        if (!copy) {
            return Status::Failure(list.lastErrorDetail());
        }
        record.path = EscapeStoredPath(copy->string());
    }
    return Status::Ok();
}

std::filesystem::path LauncherToRegister(const std::filesystem::path& programFolder) {
    std::vector<std::filesystem::path> dataFolders;
    if (const auto home = DataHome()) {
        dataFolders.push_back(*home);
    }
    for (const auto& folder : DataDirs()) {
        dataFolders.push_back(folder);
    }
    for (const auto& folder : dataFolders) {
        const auto installed = folder / "applications" / "LNVLauncher.desktop";
        if (IsRegularFile(installed)) {
            return installed;
        }
    }
    return programFolder / "lnvlauncher";
}

} // namespace lunavel
