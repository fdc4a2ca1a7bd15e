// SPDX-License-Identifier: GPL-3.0-or-later
#include "session_probe.h"

#include "file_io.h"
#include "foreign_toplevels.h"
#include "plasma_windows.h"
#include "text.h"
#include "xdg_dirs.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace lunavel {
namespace {

// Globals that KWin offers to every program and other compositors do not (sway, for one, offers
// some org_kde_kwin_ ones too).
constexpr std::array<std::string_view, 2> kKWinOnly{"org_kde_plasma_virtual_desktop_management",
                                                    "org_kde_kwin_shadow_manager"};

constexpr std::size_t kMaxListBytes = 64 * 1024;

// A file that cannot be read gives an empty list, the same as one that names no compositor. Empty
// pieces, such as one after the final newline, are dropped. The lines are copied into strings
// because `contents` ends with this function.
std::vector<std::string> ReadList(const std::filesystem::path& list) {
    const auto contents = ReadWholeFile(list, kMaxListBytes).value_or({});
    std::vector<std::string> lines;
    for (const auto line : SplitOn(contents, '\n')) {
        if (!line.empty()) {
            lines.emplace_back(line);
        }
    }
    return lines;
}

} // namespace

// A variable that is set but empty counts as not set.
bool HasWaylandDisplay() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name != nullptr && name[0] != '\0';
}

// The order decides: the Plasma protocol wins over all else, and `knownToIgnore` matters only
// where foreign toplevels are the way left. With only that manager offered, true gives
// CompositorIgnores and false gives Available.
HidingHere JudgeWaylandHiding(const std::vector<std::string>& interfaces, bool knownToIgnore) {
    const auto offers = [&interfaces](std::string_view name) {
        return std::ranges::find(interfaces, name) != interfaces.end();
    };
    if (offers(kPlasmaWindowManagement)) {
        return HidingHere::Available;
    }
    // Reached only when window management is not offered, so a global of KWin's own means that
    // KWin is running but withholds it from this program.
    if (std::ranges::any_of(kKWinOnly, offers)) {
        return HidingHere::NotGranted;
    }
    if (offers(kForeignToplevelManager)) {
        return knownToIgnore ? HidingHere::CompositorIgnores : HidingHere::Available;
    }
    return HidingHere::NoWayToMinimise;
}

std::optional<std::filesystem::path> IgnoringCompositorsFile() {
    const auto state = StateHome();
    return state ? std::optional(*state / "lunavel" / "compositors-that-ignore-minimise")
                 : std::nullopt;
}

// Compares whole lines as text, so the path must be spelled just as RememberAnswer() wrote it.
bool IsKnownToIgnore(const std::filesystem::path& list, const std::filesystem::path& compositor) {
    const auto lines = ReadList(list);
    return std::ranges::find(lines, compositor.string()) != lines.end();
}

// Writes only when the answer changes the list: a listed compositor that ignored again, or an
// unlisted one that obeyed, leaves the file alone. One that now obeys is taken off.
void RememberAnswer(const std::filesystem::path& list, const std::filesystem::path& compositor,
                    bool ignored) {
    auto lines = ReadList(list);
    const bool known = std::ranges::find(lines, compositor.string()) != lines.end();
    if (known == ignored) {
        return;
    }
    if (ignored) {
        lines.push_back(compositor.string());
    } else {
        std::erase(lines, compositor.string());
    }
    // The file is written anew as a whole, one path to a line, in the form that ReadList() takes
    // apart.
    std::string text;
    for (const auto& line : lines) {
        text.append(line).append(1, '\n');
    }
    // Nothing to tell anyone when it fails: the next hidden launch tries again.
    ReplaceFileAtomically(list, text, Flush::Later);
}

} // namespace lunavel
