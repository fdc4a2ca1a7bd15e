// SPDX-License-Identifier: GPL-3.0-or-later
// Launches whose windows matter: the window hider helper, started and fed one program per line.
#include "autostart.h"
#include "file_io.h"
#include "gsettings.h"
#include "process_spawn.h"
#include "system_services.h"
#include "text_language.h"
#include "window_hiding.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

extern char** environ;

namespace lunavel {
namespace {

bool Names(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

// An X server, or a Wayland compositor: the hider asks whichever the session has.
bool HasDisplay() {
    return Names("DISPLAY") || Names("WAYLAND_DISPLAY");
}

// Why native Wayland windows are not hidden here, as a clause; empty when they are.
std::string NotHiddenBecause(HidingHere hiding) {
    switch (hiding) {
    case HidingHere::Available:
        break;
    case HidingHere::NoWayToMinimise:
        return Localized({"the compositor lets no program minimise the windows of another",
                          "le compositeur ne permet à aucun programme de réduire les fenêtres "
                          "d'un autre"});
    case HidingHere::NotGranted:
        return Localized({"KWin allows it only to an installed Lunavel",
                          "KWin ne le permet qu'à un Lunavel installé"});
    case HidingHere::CompositorIgnores:
        return Localized({"the compositor does not minimise windows when asked",
                          "le compositeur ne réduit pas les fenêtres qu'on lui demande de "
                          "réduire"});
    case HidingHere::CompositorUnreachable:
        return Localized({"the compositor cannot be reached", "le compositeur ne répond pas"});
    case HidingHere::ExtensionOff:
        return Localized({"Lunavel's GNOME Shell extension is turned off",
                          "l'extension GNOME Shell de Lunavel est désactivée"});
    case HidingHere::ExtensionsSwitchedOff:
        return Localized({"GNOME Shell's extensions are all switched off (in the Extensions "
                          "application)",
                          "les extensions de GNOME Shell sont toutes désactivées (dans "
                          "l'application Extensions)"});
    case HidingHere::ShellUnsupported:
        return Localized({"Lunavel's GNOME Shell extension does not support this version of "
                          "GNOME Shell",
                          "l'extension GNOME Shell de Lunavel ne prend pas en charge cette "
                          "version de GNOME Shell"});
    case HidingHere::ExtensionAtNextLogin:
        return Localized({"Lunavel's GNOME Shell extension works from the next login",
                          "l'extension GNOME Shell de Lunavel fonctionnera à la prochaine "
                          "ouverture de session"});
    case HidingHere::ExtensionMissing:
        return Localized({"Lunavel's GNOME Shell extension is not installed",
                          "l'extension GNOME Shell de Lunavel n'est pas installée"});
    }
    return {};
}

} // namespace

void WindowHider::startBefore() {
    if (!program_.empty() && HasDisplay() && !channel_.valid() && !start()) {
        program_.clear();
    }
}

bool WindowHider::watch(const HideRequest& program) {
    if (program_.empty() || !HasDisplay()) {
        return false;
    }
    auto sent = channel_.valid() ? send(program) : Sent::HiderGone;
    // A hider that watched for its whole bound has ended; a later hidden launch gets a new one.
    if (sent == Sent::HiderGone && (!channel_.valid() || endedItsWatch()) && start()) {
        sent = send(program);
    }
    if (sent != Sent::Ok) {
        // No display, no hider, or one that does not read: the programs open as usual.
        program_.clear();
        channel_.reset();
    }
    return sent == Sent::Ok;
}

void WindowHider::awaitFirstWindow(pid_t program, Clock::time_point deadline) {
    while (channel_.valid()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return;
        }
        pollfd entry{channel_.get(), POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) {
            return;
        }
        if (ready > 0 && readReports(program)) {
            return;
        }
    }
}

bool WindowHider::readReports(pid_t program) {
    // A line longer than any report is no report.
    constexpr std::size_t kMaxReportLine = 64;
    char buffer[512];
    const ssize_t got = ::recv(channel_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
        // Left open: the next request finds the hider gone, and starts another.
        return true;
    }
    reports_.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    bool reported = false;
    for (auto end = reports_.find('\n'); end != std::string::npos; end = reports_.find('\n')) {
        reported = reported || ParseFirstWindowReport(std::string_view(reports_).substr(0, end)) ==
                                   std::optional<pid_t>(program);
        reports_.erase(0, end + 1);
    }
    if (reports_.size() > kMaxReportLine) {
        reports_.clear();
    }
    return reported;
}

bool WindowHider::start() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return false;
    }
    UniqueFd ours(ends[0]);
    const UniqueFd theirs(ends[1]);
    SpawnFileActions actions;
    ::posix_spawn_file_actions_adddup2(actions.get(), theirs.get(), STDIN_FILENO);
    // It prints nothing, and must not keep open a pipe that someone reads the launcher through.
    ::posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(actions.get(), STDOUT_FILENO, STDERR_FILENO);
    std::string name = program_.string();
    char* argv[] = {name.data(), nullptr};
    const DetachedSpawnAttributes attributes;
    if (SpawnWhenProcessesAllow(hider_, program_.c_str(), actions.get(), attributes.get(), argv,
                                environ) != 0) {
        return false;
    }
    channel_ = std::move(ours);
    return true;
}

WindowHider::Sent WindowHider::send(const HideRequest& program) {
    const auto line = FormatHideRequest(program);
    ssize_t sent = -1;
    do {
        // Never blocks the launch, never dies of a hider that has gone.
        sent = ::send(channel_.get(), line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent == static_cast<ssize_t>(line.size())) {
        return Sent::Ok;
    }
    return sent < 0 && (errno == EPIPE || errno == ECONNRESET) ? Sent::HiderGone : Sent::Failed;
}

HidingHere HidingFromProbeStatus(int status) {
    switch (static_cast<HidingHere>(status)) {
    case HidingHere::NoWayToMinimise:
    case HidingHere::NotGranted:
    case HidingHere::CompositorIgnores:
    case HidingHere::CompositorUnreachable:
    case HidingHere::ExtensionOff:
    case HidingHere::ExtensionsSwitchedOff:
    case HidingHere::ShellUnsupported:
    case HidingHere::ExtensionAtNextLogin:
    case HidingHere::ExtensionMissing:
        return static_cast<HidingHere>(status);
    case HidingHere::Available:
        break;
    }
    return HidingHere::Available;
}

bool HidesX11Programs() {
    return Names("DISPLAY");
}

std::string HidingNote(HidingHere hiding, bool x11Hidden) {
    const auto reason = NotHiddenBecause(hiding);
    if (reason.empty()) {
        return {};
    }
    return x11Hidden ? Localized({"Only X11 programs are hidden in this session: %1.",
                                  "Seuls les programmes X11 sont masqués dans cette session : %1."},
                                 {reason})
                     : Localized({"Hiding is not available in this session: %1.",
                                  "Le masquage n'est pas disponible dans cette session : %1."},
                                 {reason});
}

std::string HiddenMark(HidingHere hiding, bool x11Hidden) {
    const auto reason = NotHiddenBecause(hiding);
    if (reason.empty()) {
        return Localized({" (hidden)", " (masqué)"});
    }
    return x11Hidden ? Localized({" (hidden if it is an X11 program: %1)",
                                  " (masqué s'il s'agit d'un programme X11 : %1)"},
                                 {reason})
                     : Localized({" (shown: %1)", " (montré : %1)"}, {reason});
}

bool InGnomeSession() {
    const auto desktops = CurrentDesktops();
    return std::ranges::find(desktops, "GNOME") != desktops.end();
}

Status TurnOnHidingExtension() {
    constexpr const char* kSchema = "org.gnome.shell";
    for (const bool enabled : {true, false}) {
        const char* key = enabled ? "enabled-extensions" : "disabled-extensions";
        const auto text = ReadSetting(kSchema, key);
        if (!text) {
            return text.error();
        }
        auto extensions = ParseStringList(*text);
        if (!extensions) {
            return Failure(Localized({"gsettings gave %1 %2 as \"%3\", which is no list",
                                      "gsettings a donné %1 %2 sous la forme « %3 », qui n'est "
                                      "pas une liste"},
                                     {kSchema, key, *text}));
        }
        const auto before = *extensions;
        for (const char* uuid : kHidingExtensions) {
            std::erase(*extensions, uuid);
            if (enabled) {
                extensions->push_back(uuid);
            }
        }
        if (*extensions != before) {
            if (auto written = WriteSetting(kSchema, key, FormatStringList(*extensions));
                !written) {
                return written;
            }
        }
    }
    return {};
}

HidingHere ProbeHiding(const std::filesystem::path& windowHider) {
    SpawnFileActions actions;
    ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(actions.get(), STDOUT_FILENO, STDERR_FILENO);
    std::string name = windowHider.string();
    std::string option = "--probe";
    char* argv[] = {name.data(), option.data(), nullptr};
    pid_t probe = -1;
    if (SpawnWhenProcessesAllow(probe, windowHider.c_str(), actions.get(), nullptr, argv,
                                environ) != 0) {
        return HidingHere::Available;
    }
    return HidingFromProbeStatus(WaitForExit(probe));
}

bool WindowHider::endedItsWatch() {
    channel_.reset();
    // It closed its end on the way out, so this wait is short.
    return WaitForExit(hider_) == EXIT_SUCCESS;
}

} // namespace lunavel
