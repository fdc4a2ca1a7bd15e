// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the desktop's own place for the programs started at login.
#include "autostart.h"
#include "file_io.h"
#include "system_services.h"
#include "text.h"
#include "text_language.h"
#include "xdg_dirs.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <sys/wait.h>

namespace lunavel {
namespace {

struct SettingsTool {
    std::string_view desktop; // as XDG_CURRENT_DESKTOP names it
    std::string_view program;
    std::string_view argument; // empty: none
};

// The startup-applications settings of each desktop, in the order they are tried. Each edits the
// same XDG autostart folder, but a person expects their own desktop's, not another one's.
constexpr std::array kSettingsTools{
    SettingsTool{"GNOME", "gnome-session-properties", ""},
    SettingsTool{"GNOME", "gnome-tweaks", ""},
    SettingsTool{"KDE", "systemsettings", "kcm_autostart"},
    SettingsTool{"KDE", "systemsettings5", "kcm_autostart"},
    SettingsTool{"XFCE", "xfce4-session-settings", ""},
    SettingsTool{"LXQt", "lxqt-config-session", ""},
    SettingsTool{"MATE", "mate-session-properties", ""},
    SettingsTool{"X-Cinnamon", "cinnamon-session-properties", ""},
    SettingsTool{"LXDE", "lxsession-edit", ""},
};

// The tools of the current desktops, in the variable's order.
std::vector<SettingsTool> ToolsOfCurrentDesktops() {
    std::vector<SettingsTool> tools;
    for (const auto& desktop : CurrentDesktops()) {
        for (const auto& tool : kSettingsTools) {
            if (EqualsIgnoringAsciiCase(tool.desktop, desktop) &&
                std::ranges::none_of(tools, [&](const SettingsTool& taken) {
                    return taken.program == tool.program;
                })) {
                tools.push_back(tool);
            }
        }
    }
    return tools;
}

std::optional<LaunchPlan> PlanTool(const SettingsTool& tool) {
    const auto program = FindProgram(std::string(tool.program));
    if (!program) {
        return std::nullopt;
    }
    LaunchPlan plan{*program, {std::string(tool.program)}, {}, {}, {}};
    if (!tool.argument.empty()) {
        plan.argv.emplace_back(tool.argument);
    }
    return plan;
}

Status Start(const LaunchPlan& plan, const std::string& what, SettingsProgram program,
             const SettingsStarted& started) {
    const auto launched = StartPlannedLaunch(plan, what);
    if (!launched) {
        return Failure(launched.error().detail);
    }
    started(*launched, program);
    return {};
}

Status OpenAutostartFolder(const SettingsStarted& started) {
    const auto userFolder = UserLoginItemsFolder();
    if (!userFolder) {
        return Failure(Localized(kNoAutostartFolderText));
    }
    const auto& folder = *userFolder;
    const auto opener = FindProgram("xdg-open");
    if (!opener) {
        return Failure(Localized(
            {"No startup-applications tool is installed, nor xdg-open to show the autostart "
             "folder \"%1\".",
             "Aucun outil des applications au démarrage n'est installé, ni xdg-open pour montrer "
             "le dossier de démarrage automatique \"%1\"."},
            {folder.string()}));
    }
    // A fresh account has no autostart folder yet; the file manager needs one to show.
    if (const auto created = CreatePrivateFolders(folder); !created) {
        return Failure(Localized({"The autostart folder \"%1\" cannot be created: %2.",
                                  "Le dossier de démarrage automatique \"%1\" ne peut "
                                  "pas être créé : %2."},
                                 {folder.string(), created.error().detail}));
    }
    return Start({*opener, {"xdg-open", folder.string()}, {}, {}, {}}, folder.string(),
                 SettingsProgram::FolderOpener, started);
}

} // namespace

Status OpenLoginItemsSettings(const SettingsStarted& started) {
    for (const auto& tool : ToolsOfCurrentDesktops()) {
        const auto plan = PlanTool(tool);
        // A tool that is installed but refuses to run gives way to the next one.
        if (plan &&
            Start(*plan, std::string(tool.program), SettingsProgram::DesktopTool, started)) {
            return {};
        }
    }
    return OpenAutostartFolder(started);
}

std::optional<std::filesystem::path> UserLoginItemsFolder() {
    const auto configHome = ConfigHome();
    if (!configHome) {
        return std::nullopt;
    }
    return *configHome / "autostart";
}

// xdg-open's own statuses say little a person can act on (3: no tool for the folder, 4: the
// tool failed), so the number is given as it is.
Status FolderOpenerOutcome(int waitStatus) {
    if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0) {
        return {};
    }
    const std::string folder = UserLoginItemsFolder().value_or(std::filesystem::path()).string();
    if (WIFSIGNALED(waitStatus)) {
        return Failure(Localized({"xdg-open could not show the autostart folder \"%1\": it was "
                                  "stopped by signal %2.",
                                  "xdg-open n'a pas pu montrer le dossier de démarrage automatique "
                                  "\"%1\" : il a été arrêté par le signal %2."},
                                 {folder, std::to_string(WTERMSIG(waitStatus))}));
    }
    return Failure(Localized({"xdg-open could not show the autostart folder \"%1\": it ended "
                              "with status %2.",
                              "xdg-open n'a pas pu montrer le dossier de démarrage automatique "
                              "\"%1\" : il s'est terminé avec le code %2."},
                             {folder, std::to_string(WEXITSTATUS(waitStatus))}));
}

} // namespace lunavel
