// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktop_entry.h"
#include "system_services.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lunavel {

// The name of Lunavel's own entry in the user's autostart folder.
inline constexpr std::string_view kLauncherAutostartName = "lnvlauncher.desktop";

// Whether the desktop starts an autostart entry at login as an application a person manages, or
// why not.
enum class AutostartVerdict {
    Listed,
    NotAnEntry,       // no [Desktop Entry] group, or not a file that can be read
    OwnLauncher,      // Lunavel's own launcher: taking it over would start it from itself
    Hidden,           // Hidden=true: deleted, or masking an entry of the same name
    NotApplication,   // Type is not Application, or there is no Exec line
    Disabled,         // X-GNOME-Autostart-enabled=false
    OtherDesktop,     // OnlyShowIn / NotShowIn keep it from the current desktop
    SessionComponent, // NoDisplay=true or X-GNOME-Autostart-Phase: a part of the session itself
    ProgramMissing,   // TryExec names no installed program
};

struct AutostartContext {
    std::vector<std::string> desktops; // XDG_CURRENT_DESKTOP split on ':', in order
    ProgramExists programExists;       // for TryExec's value
};

// The verdict on the entry that decides the file name `fileName`, by the Autostart and Desktop
// Entry standards as GLib applies them. Pure but for `programExists`.
AutostartVerdict EvaluateAutostartEntry(std::string_view fileName, const DesktopEntry& entry,
                                        const AutostartContext& context);

// Whether the session starts at login an entry with that verdict: a session component is
// started too, only not managed by a person.
bool SessionStarts(AutostartVerdict verdict);

// Whether the session starts the entry at login, whatever its file's name: Lunavel's own entry
// is judged as any other.
bool SessionStartsEntry(const DesktopEntry& entry, const AutostartContext& context);

// The verdict on the entry as if switched on again: its Hidden and X-GNOME-Autostart-enabled left
// out.
AutostartVerdict EvaluateSwitchedOnEntry(std::string_view fileName, const DesktopEntry& entry,
                                         const AutostartContext& context);

// The seconds that the desktop waits before it starts the entry (X-GNOME-Autostart-Delay), read
// as the item file reads a delay: a plain decimal number, at most kMaxItemDelaySeconds; anything
// else is none.
int AutostartDelay(const DesktopEntry& entry);

// The current desktops, as XDG_CURRENT_DESKTOP names them; none when it is unset.
std::vector<std::string> CurrentDesktops();

// The text of the launcher's autostart entry; with its program, argv's first word, as TryExec, an
// entry left behind by a removed package starts nothing.
std::string LauncherAutostartText(const std::string& displayName,
                                  const std::vector<std::string>& argv,
                                  const std::filesystem::path& workingFolder);

// The autostart folders: the user's own, whose files come first, then the system's in order.
struct LoginItemsList::Source {
    std::optional<std::filesystem::path> userFolder; // nothing without XDG_CONFIG_HOME and HOME
    std::vector<std::filesystem::path> systemFolders;
    std::optional<std::filesystem::path> dataHome; // where copies of removed user entries are kept
};

// The autostart entries by file name: for each name, the file that decides it.
using AutostartFiles = std::map<std::string, std::filesystem::path, std::less<>>;

// Adds the entries of the user's folder, then of the system's folders, whose names no earlier
// folder had. A folder that does not exist holds none; one that cannot be read is a failure.
Status ListAutostartFiles(const LoginItemsList::Source& source, AutostartFiles& files);

// Which application an entry is, given the folders that name applications.
struct ApplicationFolders {
    std::vector<std::filesystem::path> named;        // autostart folders and Lunavel's copies
    std::vector<std::filesystem::path> applications; // the applications folders of XDG_DATA_*
};
ApplicationFolders ApplicationFoldersOf(const LoginItemsList::Source& source);
std::optional<std::string> ApplicationIdIn(const std::filesystem::path& item,
                                           const ApplicationFolders& folders);

} // namespace lunavel
