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
    // The unique_ptr closes the folder on each return below. After a failed opendir it holds null
    // and runs no deleter, so errno is still opendir's when it is tested.
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), ::closedir);
    if (!entries) {
        // ENOTDIR covers a plain file standing where a folder of the path should be. Other errors,
        // such as a refused permission, are reported, since entries that would start at login
        // could be hidden behind them.
        if (errno == ENOENT || errno == ENOTDIR) {
            return {};
        }
        return Failure(Localized({"The autostart folder %1 cannot be read: %2.",
                                  "Le dossier de démarrage automatique %1 ne peut pas "
                                  "être lu : %2."},
                                 {DoubleQuoted(folder), ErrnoText(errno)}));
    }
    while (const dirent* entry = ::readdir(entries.get())) {
        const std::string_view name(entry->d_name);
        // ".desktop" is 8 characters long, so a file with nothing before the suffix is left out.
        // Only what readdir itself reports as a folder is skipped: links, and file systems that
        // report no type, get through.
        if (name.size() > 8 && name.ends_with(".desktop") && entry->d_type != DT_DIR) {
            // try_emplace leaves a name that is already there untouched, so the order in which
            // folders are added decides which file wins.
            files.try_emplace(std::string(name), folder / name);
        }
    }
    return {};
}

// stat follows links: a link to a regular file counts, while a dangling link, a folder or a
// missing path gives false.
bool IsRegularFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Compares the paths as written, without touching the disk. This works because AddFolder builds
// each file as folder / name from the same source. Without a user folder no item is the user's.
bool IsUserEntry(const LoginItemsList::Source& source, const LoginItem& item) {
    return source.userFolder && item.file.parent_path() == *source.userFolder;
}

// Looks at the disk as it is now, not at a snapshot. The error_code overload does not throw for a
// path that cannot be examined: it counts as absent and the search goes on.
bool HasSystemEntry(const LoginItemsList::Source& source, const std::string& name) {
    for (const auto& folder : source.systemFolders) {
        std::error_code ignored;
        if (std::filesystem::exists(folder / name, ignored)) {
            return true;
        }
    }
    return false;
}

// Switched off in the desktop's settings, not by Lunavel's takeover, whose own marks it gives back
// itself. A system entry's Hidden=true is its package's doing, not the person's.
bool IsSwitchedOffByPerson(const LoginItemsList::Source& source, const LoginItem& item,
                           const DesktopEntry& entry, AutostartVerdict verdict) {
    // TurnedOffText writes this key together with Hidden=true, so the key is what tells Lunavel's
    // own hiding from the person's.
    if (entry.boolean(std::string(kTurnedOffKey), false)) {
        return false;
    }
    return verdict == AutostartVerdict::Disabled ||
           (verdict == AutostartVerdict::Hidden && IsUserEntry(source, item));
}

using LoginItemsError = Error<LoginItemsStatus>;

// Called first by the public functions that list, remove or insert items: the code behind them
// dereferences userFolder without testing it again.
LoginItemsResult<> HasUserFolder(const LoginItemsList& list) {
    if (list.source().userFolder) {
        return {};
    }
    return LoginItemsError{kLoginItemsNoUserFolder, Localized(kNoAutostartFolderText)};
}

// Reads at most kMaxDesktopEntryBytes. Both faults give the same status; only the message tells a
// vanished file from one that cannot be read.
LoginItemsResult<std::string> ReadEntryText(const std::filesystem::path& file) {
    auto contents = ReadWholeFile(file, kMaxDesktopEntryBytes);
    if (contents) {
        return std::move(contents).value();
    }
    switch (contents.error().kind) {
    case ReadFault::Missing:
        return LoginItemsError{
            kLoginItemsEntryUnreadable,
            Localized({"%1 does not exist any more.", "%1 n'existe plus."}, {DoubleQuoted(file)})};
    case ReadFault::Failed:
        break;
    }
    return LoginItemsError{kLoginItemsEntryUnreadable,
                           Localized({"%1 cannot be read: %2.", "%1 ne peut pas être lu : %2."},
                                     {DoubleQuoted(file), contents.error().detail})};
}

// Only works out the path and creates nothing. With a data folder of /home/u/.local/share, the
// item x.desktop is kept at /home/u/.local/share/lunavel/autostart/x.desktop. The name alone
// decides the place, so a later copy of the same name replaces the earlier one.
LoginItemsResult<std::filesystem::path> CopyPath(const LoginItemsList& list,
                                                 const LoginItem& item) {
    const auto& dataHome = list.source().dataHome;
    if (!dataHome) {
        return LoginItemsError{
            kLoginItemsNoDataFolder,
            Localized({"There is no folder to keep %1 in: neither XDG_DATA_HOME nor HOME is set.",
                       "Il n'y a aucun dossier où garder %1 : ni XDG_DATA_HOME ni HOME n'est "
                       "défini."},
                      {DoubleQuoted(item.file)})};
    }
    return *dataHome / "lunavel" / "autostart" / item.name;
}

// Run before a path is handed out for the list. The backslash has a status of its own, and the
// other fault leaves the switch for the return at the end.
LoginItemsResult<> CheckStorable(const std::filesystem::path& path) {
    switch (FindPathFault(path.string())) {
    case PathFault::None:
        return {};
    case PathFault::Backslash:
        return LoginItemsError{kLoginItemsPathNotStorable,
                               Localized({"%1 holds a backslash, which Lunavel's list cannot keep.",
                                          "%1 contient une barre oblique inverse, que la liste de "
                                          "Lunavel ne peut pas garder."},
                                         {DoubleQuoted(path)})};
    case PathFault::NonXmlCharacter:
        break;
    }
    return LoginItemsError{
        kLoginItemsPathCharacterNotStorable,
        Localized({"%1 holds a character that Lunavel's list cannot keep, such as a control "
                   "character.",
                   "%1 contient un caractère que la liste de Lunavel ne peut pas garder, comme un "
                   "caractère de contrôle."},
                  {DoubleQuoted(path)})};
}

// The user's entry as it is now, kept under the data folder and on disk before anything relies on
// it: what it runs outlives its removal.
LoginItemsResult<std::filesystem::path> PreserveUserEntry(const LoginItemsList& list,
                                                          const LoginItem& item) {
    auto copy = CopyPath(list, item);
    if (!copy) {
        return copy;
    }
    if (auto storable = CheckStorable(*copy); !storable) {
        return storable.error();
    }
    const auto text = ReadEntryText(item.file);
    if (!text) {
        return text.error();
    }
    // Never through a link at the copy's name: the copy is Lunavel's own file. It keeps the
    // entry's mode too, for Give back to restore with its text.
    if (const auto written =
            ReplaceFileAtomically(*copy, *text, FileMode(item.file), Flush::ToDisk, Links::Replace);
        !written) {
        return LoginItemsError{kLoginItemsCopyFailed,
                               Localized({"A copy of %1 cannot be kept: %2.",
                                          "Une copie de %1 ne peut pas être gardée : %2."},
                                         {DoubleQuoted(item.file), written.error().detail})};
    }
    return copy;
}

// The inner call sets Lunavel's mark and the outer one sets Hidden on its result. Hidden keeps the
// desktop from starting the entry; the mark lets a later snapshot see who hid it.
std::string TurnedOffText(std::string_view text) {
    return SetDesktopEntryKey(SetDesktopEntryKey(text, kTurnedOffKey, "true"), "Hidden", "true");
}

// Writes `to` as `from` with Hidden=true, everything else kept.
LoginItemsResult<> WriteHidden(const std::filesystem::path& from, const std::filesystem::path& to) {
    // The whole text is in memory before the write begins, so `from` and `to` may be the same
    // file, as when RemoveUserEntry hides an entry in place.
    const auto text = ReadEntryText(from);
    if (!text) {
        return text.error();
    }
    // A user's entry may be a link to an application's own entry, which menus and other users
    // read: the link is replaced, never what it leads to.
    if (const auto written =
            ReplaceFileAtomically(to, TurnedOffText(*text), Flush::ToDisk, Links::Replace);
        !written) {
        return LoginItemsError{kLoginItemsHideFailed,
                               Localized({"%1 cannot be written to turn the entry off: %2.",
                                          "%1 ne peut pas être écrit pour désactiver l'entrée : "
                                          "%2."},
                                         {DoubleQuoted(to), written.error().detail})};
    }
    return {};
}

// Called before the entry's file is changed, so that a failure to record leaves the entry starting
// as before rather than turned off with no trace of how.
LoginItemsResult<> Record(const LoginItemsList& list, TurnedOff how, const LoginItem& item) {
    if (const auto recorded = RecordTurnedOff(list.source(), how, item.name); !recorded) {
        return LoginItemsError{kLoginItemsRecordFailed,
                               Localized({"What turns %1 off cannot be recorded: %2.",
                                          "Ce qui désactive %1 ne peut pas être enregistré : %2."},
                                         {DoubleQuoted(item.file), recorded.error().detail})};
    }
    return {};
}

// Works in a fixed order: keep a copy, record how the entry is turned off, then change the file. A
// failure in either of the first two steps returns while the user's entry is still untouched.
LoginItemsResult<> RemoveUserEntry(const LoginItemsList& list, const LoginItem& item) {
    if (const auto preserved = PreserveUserEntry(list, item); !preserved) {
        return preserved.error();
    }
    // Deleting it would let a system entry of the same name start again.
    if (HasSystemEntry(list.source(), item.name)) {
        if (auto recorded = Record(list, TurnedOff::HiddenInPlace, item); !recorded) {
            return recorded;
        }
        // The hidden file stays as the first of its name, so it goes on shadowing the system
        // entry.
        return WriteHidden(item.file, item.file);
    }
    if (auto recorded = Record(list, TurnedOff::Deleted, item); !recorded) {
        return recorded;
    }
    // An entry that someone else deleted in the meantime is already in the wanted state, so ENOENT
    // counts as success.
    if (::unlink(item.file.c_str()) != 0 && errno != ENOENT) {
        return LoginItemsError{
            kLoginItemsDeleteFailed,
            Localized({"%1 cannot be deleted: %2.", "%1 ne peut pas être supprimé : %2."},
                      {DoubleQuoted(item.file), ErrnoText(errno)})};
    }
    return {};
}

LoginItemsResult<> HideSystemEntry(const LoginItemsList& list, const LoginItem& item) {
    // The dereference relies on RemoveLoginItem having called HasUserFolder. A system entry's own
    // file is left alone: a file of the same name in the user's folder takes its place.
    const auto userFile = *list.source().userFolder / item.name;
    if (auto recorded = Record(list, TurnedOff::Masked, item); !recorded) {
        return recorded;
    }
    // A user entry of that name, made since the snapshot, is what the desktop reads now.
    return WriteHidden(IsRegularFile(userFile) ? userFile : item.file, userFile);
}

} // namespace

Status ListAutostartFiles(const LoginItemsList::Source& source, AutostartFiles& files) {
    // The user's folder first: the first file of a name decides it.
    std::vector<std::filesystem::path> folders;
    if (source.userFolder) {
        folders.push_back(*source.userFolder);
    }
    // If x.desktop is both in the user's folder and in a system one, `files` ends up with one
    // x.desktop, holding the user's path.
    folders.insert(folders.end(), source.systemFolders.begin(), source.systemFolders.end());
    for (const auto& folder : folders) {
        // One unreadable folder ends the whole listing. `files` may then hold part of the entries,
        // so it is of use only after success.
        if (auto added = AddFolder(folder, files); !added) {
            return added;
        }
    }
    return {};
}

// Gathers paths only; none of the folders needs to exist yet. Without a configuration folder
// userFolder stays empty, which HasUserFolder later reports.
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

LoginItemsResult<std::vector<LoginItem>> SnapshotLoginItems(const LoginItemsList& list,
                                                            SwitchedOffItems switchedOff) {
    if (auto folder = HasUserFolder(list); !folder) {
        return folder.error();
    }
    AutostartFiles files;
    if (const auto listed = ListAutostartFiles(list.source(), files); !listed) {
        return LoginItemsError{kLoginItemsFolderUnreadable, listed.error().detail};
    }
    const AutostartContext context{CurrentDesktops(), ProgramInstalled};
    std::vector<LoginItem> items;
    for (const auto& [name, file] : files) {
        // An entry that cannot be loaded is judged as an empty one, so a single bad file does not
        // make the whole snapshot fail.
        const auto entry = LoadDesktopEntry(file).value_or({});
        const auto verdict = EvaluateAutostartEntry(name, entry, context);
        if (verdict == AutostartVerdict::Listed) {
            items.push_back({name, file, false, AutostartDelay(entry)});
        } else if (switchedOff == SwitchedOffItems::Included &&
                   IsSwitchedOffByPerson(list.source(), {name, file}, entry, verdict) &&
                   EvaluateSwitchedOnEntry(name, entry, context) == AutostartVerdict::Listed) {
            // Reached only if switching the entry on again would make it listed. One that is
            // switched off and also ruled out for another reason stays out, as switching it on
            // would change nothing.
            items.push_back({name, file, true, AutostartDelay(entry)});
        }
    }
    return items;
}

// The launch is planned only to prove that it can be: what is returned is the entry's own path,
// not the program's.
LoginItemsResult<std::filesystem::path> ResolveLoginItem(const LoginItem& item) {
    const auto planned = PlanLaunch(item.file);
    if (!planned) {
        const auto fault = planned.error().kind;
        // Splits the faults in two: the entry itself could not be read, or it was read but leads
        // to no program that can be started.
        const bool unreadable = fault == LaunchFault::NotFound || fault == LaunchFault::Unreadable;
        return LoginItemsError{unreadable ? kLoginItemsEntryUnreadable : kLoginItemsProgramNotFound,
                               planned.error().detail};
    }
    if (auto storable = CheckStorable(item.file); !storable) {
        return storable.error();
    }
    return item.file;
}

// The folder check comes first because both branches count on it. A user's entry is copied and
// then deleted or hidden; a system entry is masked from the user's folder.
LoginItemsResult<> RemoveLoginItem(const LoginItemsList& list, const LoginItem& item) {
    if (auto folder = HasUserFolder(list); !folder) {
        return folder;
    }
    return IsUserEntry(list.source(), item) ? RemoveUserEntry(list, item)
                                            : HideSystemEntry(list, item);
}

LoginItemsResult<> InsertLoginItem(const LoginItemsList& list, const std::string& displayName,
                                   const std::filesystem::path& file) {
    if (auto folder = HasUserFolder(list); !folder) {
        return folder;
    }
    std::error_code ignored;
    // exists follows links, so a dangling link is reported as missing, as is a path that cannot be
    // examined.
    if (!std::filesystem::exists(file, ignored)) {
        return LoginItemsError{
            kLoginItemsFileMissing,
            Localized({"%1 does not exist.", "%1 n'existe pas."}, {DoubleQuoted(file)})};
    }
    const auto planned = PlanLaunch(file);
    if (!planned) {
        return LoginItemsError{kLoginItemsNotApplication, planned.error().detail};
    }
    // The program by its full path: the session's PATH at login may differ from this one's.
    auto argv = planned->argv;
    // Only the first word changes: {"foo", "--bar"} with the program /usr/bin/foo becomes
    // {"/usr/bin/foo", "--bar"}. This needs a plan with at least one word.
    argv.front() = planned->program.string();
    // The name is fixed, so inserting again replaces the earlier entry instead of adding a second
    // one.
    const auto entry = *list.source().userFolder / kLauncherAutostartName;
    const auto written = ReplaceFileAtomically(
        entry, LauncherAutostartText(displayName, argv, planned->workingFolder), Flush::ToDisk,
        Links::Replace);
    if (!written) {
        return LoginItemsError{
            kLoginItemsWriteFailed,
            Localized({"%1 cannot be written: %2.", "%1 ne peut pas être écrit : %2."},
                      {DoubleQuoted(entry), written.error().detail})};
    }
    return {};
}

Status TurnOffStartupsOf(const std::vector<std::filesystem::path>& items) {
    std::set<std::string, std::less<>> ids;
    for (const auto& item : items) {
        // Items without an application ID match no autostart entry and are passed over; the set
        // merges items that share an ID.
        if (auto id = ApplicationId(item)) {
            ids.insert(std::move(*id));
        }
    }
    const LoginItemsList list = OpenLoginItemsList();
    const auto snapshot = SnapshotLoginItems(list);
    if (!snapshot) {
        return Failure(snapshot.error().detail);
    }
    for (const auto& item : *snapshot) {
        // The ID is compared with the entry's whole file name, ".desktop" included.
        if (!ids.contains(item.name)) {
            continue;
        }
        // The first failure ends the loop, and entries removed before it stay turned off.
        if (const auto removed = RemoveLoginItem(list, item); !removed) {
            return Failure(removed.error().detail);
        }
    }
    return {};
}

Status KeepCopiesOfAutostartEntries(std::vector<ItemRecord>& records) {
    const LoginItemsList list = OpenLoginItemsList();
    const auto& userFolder = list.source().userFolder;
    if (!userFolder) {
        // Without a user folder no record can point into it, so there is nothing to keep and this
        // is not an error.
        return {};
    }
    for (auto& record : records) {
        // Records hold paths in escaped form, so the path is unescaped before it is compared or
        // opened, and the new one is escaped again below.
        const std::filesystem::path item = UnescapeStoredPath(record.path);
        if (item.parent_path() != *userFolder || !IsDesktopEntryPath(item)) {
            continue;
        }
        const auto copy = PreserveUserEntry(list, {item.filename().string(), item});
        if (!copy) {
            return Failure(copy.error().detail);
        }
        // The record moves to the copy only once the copy is on disk. If a later record fails, the
        // earlier ones have already been changed in the caller's vector.
        record.path = EscapeStoredPath(copy->string());
    }
    return {};
}

// The user's data folder is searched before the system ones, and the first regular file found
// wins, so a person's own launcher entry takes precedence.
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
    // The fallback is the program itself rather than an entry; whether it exists is not checked
    // here.
    return programFolder / "lnvlauncher";
}

} // namespace lunavel
