#pragma once

#include "desktop_entry.h"
#include "system_services.h"

#include <filesystem>
#include <functional>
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
    // Whether TryExec's value names an installed program.
    std::function<bool(const std::string& program)> programExists;
};

// The verdict on the entry that decides the file name `fileName`, by the Autostart and Desktop
// Entry standards as GLib applies them. Pure but for `programExists`.
AutostartVerdict EvaluateAutostartEntry(std::string_view fileName, const DesktopEntry& entry,
                                        const AutostartContext& context);

// The current desktops, as XDG_CURRENT_DESKTOP names them; none when it is unset.
std::vector<std::string> CurrentDesktops();

// The text of the launcher's autostart entry.
std::string LauncherAutostartText(const std::string& displayName,
                                  const std::vector<std::string>& argv,
                                  const std::filesystem::path& workingFolder);

// The autostart folders: the user's own, whose files come first, then the system's in order.
struct LoginItemsList::Source {
    std::optional<std::filesystem::path> userFolder; // nothing without XDG_CONFIG_HOME and HOME
    std::vector<std::filesystem::path> systemFolders;
    std::optional<std::filesystem::path> dataHome; // where copies of removed user entries are kept
};

} // namespace lunavel
