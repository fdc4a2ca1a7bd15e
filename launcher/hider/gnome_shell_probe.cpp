// SPDX-License-Identifier: GPL-3.0-or-later
// Whether GNOME Shell hides through Lunavel's extension here, and if not, why: the extension's
// bus name, the shell's version, the extension's files and the person's GSettings.
#include "gnome_shell_probe.h"

#include "gsettings.h"
#include "sd_bus.h"
#include "text.h"
#include "xdg_dirs.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace lunavel {
namespace {

using namespace std::chrono_literals;

// A shell that does not answer by then cannot be asked.
constexpr auto kAnswerTime = 2s;
constexpr const char* kSchema = "org.gnome.shell";

bool Contains(const std::vector<std::string>& list, std::string_view value) {
    return std::ranges::find(list, value) != list.end();
}

// The folders where the shell looks for extensions: the person's, then the system's.
std::vector<std::filesystem::path> ExtensionFolders() {
    std::vector<std::filesystem::path> folders;
    // Without a data home the person's folder is simply left out, and the system folders are still
    // searched.
    if (const auto data = DataHome()) {
        folders.push_back(*data / "gnome-shell" / "extensions");
    }
    for (const auto& data : DataDirs()) {
        folders.push_back(data / "gnome-shell" / "extensions");
    }
    return folders;
}

bool FormInstalled(std::string_view uuid) {
    std::error_code error;
    // The error_code overload keeps a missing or unreadable folder from throwing: it counts as not
    // installed there, and the search goes on to the next one.
    return std::ranges::any_of(ExtensionFolders(), [&](const auto& folder) {
        return std::filesystem::is_regular_file(folder / uuid / "metadata.json", error);
    });
}

// A failed call or an unreadable reply gives the same false as a name without an owner. The
// boolean is read into an int because sd-bus writes a "b" value as an int.
bool NameOwned(const SdBusCalls& calls, sd_bus* bus) {
    SdBusError error(calls);
    SdBusMessage reply(calls);
    int owned = 0;
    const std::string name(kWindowHiderBusName);
    return calls.callMethod(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus", "NameHasOwner", error.get(), reply.out(), "s",
                            name.c_str()) >= 0 &&
           calls.read(reply.get(), "b", &owned) >= 0 && owned != 0;
}

std::optional<std::string> ShellVersion(const SdBusCalls& calls, sd_bus* bus) {
    SdBusError error(calls);
    char* version = nullptr;
    if (calls.getPropertyString(bus, "org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell",
                                "ShellVersion", error.get(), &version) < 0) {
        return std::nullopt;
    }
    // The string comes allocated with malloc and belongs to the caller, so it is copied first and
    // then released with free, not delete.
    std::string text(version);
    std::free(version);
    return text;
}

} // namespace

bool IsGnomeShell(const std::filesystem::path& compositor) {
    return compositor.filename() == "gnome-shell";
}

std::optional<GnomeShellForm> FormForShell(std::string_view shellVersion) {
    // "43.9" gives "43". Without a dot, find returns npos and substr keeps the whole text, so "43"
    // gives "43" too.
    const auto major = shellVersion.substr(0, shellVersion.find('.'));
    for (const auto& form : kGnomeShellForms) {
        const auto versions = SplitOn(form.shellVersions, ' ');
        // The major is compared with whole entries of the list, so "4" does not match "43". The
        // empty check keeps a version such as "" or ".9" from matching any form, whatever the
        // split yields.
        if (!major.empty() && std::ranges::find(versions, major) != versions.end()) {
            return form;
        }
    }
    return std::nullopt;
}

std::optional<GnomeShellSettings> ReadGnomeShellSettings() {
    const auto enabled = ReadSetting(kSchema, "enabled-extensions");
    const auto disabled = ReadSetting(kSchema, "disabled-extensions");
    const auto off = ReadSetting(kSchema, "disable-user-extensions");
    auto enabledList = enabled ? ParseStringList(*enabled) : std::nullopt;
    auto disabledList = disabled ? ParseStringList(*disabled) : std::nullopt;
    // All or nothing: one key that cannot be read, or one list that cannot be parsed, discards the
    // other values too, so no verdict rests on half of the settings.
    if (!enabledList || !disabledList || !off) {
        return std::nullopt;
    }
    return GnomeShellSettings{std::move(*enabledList), std::move(*disabledList), *off == "true"};
}

// The order of the checks sets which reason is reported when several hold. A running extension
// outweighs everything else; then come the shell's version, the installed files, the switch for
// all extensions, and last the state of the single extension.
HidingHere JudgeGnomeShellHiding(const GnomeShellFacts& facts) {
    if (facts.extensionRunning) {
        return HidingHere::Available;
    }
    std::vector<std::string_view> forms;
    if (facts.shellVersion) {
        const auto form = FormForShell(*facts.shellVersion);
        if (!form) {
            return HidingHere::ShellUnsupported;
        }
        forms.push_back(form->uuid);
    } else {
        // With no version to go by, every form is a candidate, and the check of installed files
        // below narrows them down.
        for (const auto& form : kGnomeShellForms) {
            forms.push_back(form.uuid);
        }
    }
    std::erase_if(forms, [&](std::string_view uuid) { return !Contains(facts.installed, uuid); });
    if (forms.empty()) {
        return HidingHere::ExtensionMissing;
    }
    // Settings that cannot be read are taken as the defaults: no extension turned on.
    const auto settings = facts.settings.value_or(GnomeShellSettings{});
    // Unreadable settings pass this check, since the default is false, and then end as
    // ExtensionOff because the enabled list is empty.
    if (settings.userExtensionsOff) {
        return HidingHere::ExtensionsSwitchedOff;
    }
    // One form is enough, but the same UUID must be enabled and not disabled: a UUID in both lists
    // counts as off.
    const bool on = std::ranges::any_of(forms, [&](std::string_view uuid) {
        return Contains(settings.enabled, uuid) && !Contains(settings.disabled, uuid);
    });
    // Turned on and installed, yet not running: this shell read the extensions before its files
    // came.
    return on ? HidingHere::ExtensionAtNextLogin : HidingHere::ExtensionOff;
}

GnomeShellFacts ReadGnomeShellFacts() {
    GnomeShellFacts facts;
    if (const auto bus = OpenUserBus()) {
        const auto& calls = *bus.get_deleter().calls;
        // The timeout goes to the bus in microseconds, so 2s becomes 2000000. It is set before
        // both queries below, and each can take that long.
        calls.setMethodCallTimeout(bus.get(), std::chrono::microseconds(kAnswerTime).count());
        facts.extensionRunning = NameOwned(calls, bus.get());
        // JudgeGnomeShellHiding needs nothing more once the extension runs. The other fields keep
        // their defaults here, so an empty installed list does not mean that no files were found.
        if (facts.extensionRunning) {
            return facts;
        }
        facts.shellVersion = ShellVersion(calls, bus.get());
    }
    // This part runs without a bus too: the verdict then rests on the files and the settings
    // alone, with no shell version.
    for (const auto& form : kGnomeShellForms) {
        if (FormInstalled(form.uuid)) {
            facts.installed.emplace_back(form.uuid);
        }
    }
    facts.settings = ReadGnomeShellSettings();
    return facts;
}

} // namespace lunavel
