// SPDX-License-Identifier: GPL-3.0-or-later
// Which autostart entries the desktop starts at login, decided from one parsed entry at a time.
#include "autostart.h"

#include "text.h"

#include <algorithm>
#include <cstdlib>

namespace lunavel {
namespace {

bool Contains(const std::vector<std::string>& list, const std::string& wanted) {
    return std::ranges::find(list, wanted) != list.end();
}

// As GLib decides it: the first current desktop named in either list settles it; when none is,
// only an entry without OnlyShowIn is shown.
bool ShownIn(const DesktopEntry& entry, const std::vector<std::string>& desktops) {
    const auto onlyShowIn = entry.strings("OnlyShowIn");
    const auto notShowIn = entry.strings("NotShowIn");
    for (const auto& desktop : desktops) {
        if (Contains(onlyShowIn, desktop)) {
            return true;
        }
        if (Contains(notShowIn, desktop)) {
            return false;
        }
    }
    return !entry.raw("OnlyShowIn");
}

bool IsSessionComponent(const DesktopEntry& entry) {
    return entry.boolean("NoDisplay", false) || !entry.string("X-GNOME-Autostart-Phase").empty();
}

// Hidden and X-GNOME-Autostart-enabled are the switches that the desktops' settings turn.
enum class Switches { Honoured, LeftOut };

// The rules that the entry's lines decide, whatever its file's name.
AutostartVerdict EvaluateLines(const DesktopEntry& entry, const AutostartContext& context,
                               Switches switches) {
    using enum AutostartVerdict;
    if (!entry.hasGroup()) {
        return NotAnEntry;
    }
    const bool honoured = switches == Switches::Honoured;
    if (honoured && entry.boolean("Hidden", false)) {
        return Hidden;
    }
    // The entry's own lines; its TryExec waits until last.
    if (!IsRunnableEntry(entry, {})) {
        return NotApplication;
    }
    if (honoured && !entry.boolean("X-GNOME-Autostart-enabled", true)) {
        return Disabled;
    }
    if (!ShownIn(entry, context.desktops)) {
        return OtherDesktop;
    }
    if (IsSessionComponent(entry)) {
        return SessionComponent;
    }
    // Last: the only rule that looks beyond the entry.
    if (!IsRunnableEntry(entry, context.programExists)) {
        return ProgramMissing;
    }
    return Listed;
}

AutostartVerdict Evaluate(std::string_view fileName, const DesktopEntry& entry,
                          const AutostartContext& context, Switches switches) {
    if (entry.hasGroup() && fileName == kLauncherAutostartName) {
        return AutostartVerdict::OwnLauncher;
    }
    return EvaluateLines(entry, context, switches);
}

} // namespace

AutostartVerdict EvaluateAutostartEntry(std::string_view fileName, const DesktopEntry& entry,
                                        const AutostartContext& context) {
    return Evaluate(fileName, entry, context, Switches::Honoured);
}

bool SessionStarts(AutostartVerdict verdict) {
    return verdict == AutostartVerdict::Listed || verdict == AutostartVerdict::SessionComponent;
}

bool SessionStartsEntry(const DesktopEntry& entry, const AutostartContext& context) {
    return SessionStarts(EvaluateLines(entry, context, Switches::Honoured));
}

AutostartVerdict EvaluateSwitchedOnEntry(std::string_view fileName, const DesktopEntry& entry,
                                         const AutostartContext& context) {
    return Evaluate(fileName, entry, context, Switches::LeftOut);
}

int AutostartDelay(const DesktopEntry& entry) {
    return DelayFromText(entry.raw("X-GNOME-Autostart-Delay").value_or(""));
}

std::vector<std::string> CurrentDesktops() {
    const char* value = std::getenv("XDG_CURRENT_DESKTOP");
    std::vector<std::string> desktops;
    if (value != nullptr && value[0] != '\0') {
        for (const auto desktop : SplitOn(value, ':')) {
            desktops.emplace_back(desktop);
        }
    }
    return desktops;
}

std::string LauncherAutostartText(const std::string& displayName,
                                  const std::vector<std::string>& argv,
                                  const std::filesystem::path& workingFolder) {
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "TryExec=" +
                       EscapeDesktopString(argv.front()) +
                       "\n"
                       "Name=" +
                       EscapeDesktopString(displayName) +
                       "\n"
                       "Exec=" +
                       EscapeDesktopString(JoinExecWords(argv)) + "\n";
    if (!workingFolder.empty()) {
        text += "Path=" + EscapeDesktopString(workingFolder.string()) + "\n";
    }
    // Lunavel's own icon, as the session's startup list shows the entry.
    text += "Icon=lunavel\n";
    return text;
}

} // namespace lunavel
