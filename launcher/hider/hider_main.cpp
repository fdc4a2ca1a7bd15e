// SPDX-License-Identifier: GPL-3.0-or-later
// lnvlauncher-hider: iconifies the first windows of the programs that the launcher opens hidden.
// The launcher starts it at its first hidden launch and writes it the pid of each; a separate
// process keeps X11 and Wayland out of the launcher and outlives it without holding up the next
// launch. With --probe it only says, by its exit status, whether Wayland windows can be hidden.
#include "foreign_toplevels.h"
#include "gnome_shell_probe.h"
#include "gnome_shell_windows.h"
#include "hider.h"
#include "plasma_windows.h"
#include "session_probe.h"
#include "sway_windows.h"
#include "x11_windows.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <string_view>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The longest a hidden program's windows are waited for.
constexpr auto kHideBound = 60s;
// After a program's first window, how long its other first windows (a splash screen's main
// window, a second document) are still hidden.
constexpr auto kFirstWindowsGrace = 2s;
// How long a compositor has to say that it minimised a window, before it counts as one that
// does not.
constexpr auto kMinimiseAnswerTime = 500ms;
// GNOME Shell owns the extension's name before it starts the session's programs; one that is
// still missing this long after the first hidden program will not come.
constexpr auto kExtensionWait = 3s;
// Tests shorten the bound through this variable, in milliseconds.
constexpr const char* kBoundVariable = "LNVLAUNCHER_HIDER_BOUND_MS";

std::chrono::milliseconds Bound() {
    const char* text = std::getenv(kBoundVariable);
    long milliseconds = 0;
    if (text == nullptr ||
        std::from_chars(text, text + std::strlen(text), milliseconds).ec != std::errc{} ||
        milliseconds <= 0) {
        return kHideBound;
    }
    return std::chrono::milliseconds(milliseconds);
}

lunavel::HidingHere Probe() {
    using lunavel::HidingHere;
    if (!lunavel::HasWaylandDisplay()) {
        return HidingHere::Available;
    }
    const auto connection = lunavel::WaylandConnection::Connect();
    if (!connection) {
        return HidingHere::CompositorUnreachable;
    }
    const auto compositor = connection->compositorProgram();
    if (compositor && lunavel::IsGnomeShell(*compositor)) {
        return lunavel::JudgeGnomeShellHiding(lunavel::ReadGnomeShellFacts());
    }
    // sway hides in its scratchpad, whatever it did with a request to minimise.
    if (lunavel::SwayIpc::Connect(*connection)) {
        return HidingHere::Available;
    }
    std::vector<std::string> interfaces;
    for (const auto& global : connection->globals()) {
        interfaces.push_back(global.interface);
    }
    const auto list = lunavel::IgnoringCompositorsFile();
    return lunavel::JudgeWaylandHiding(
        interfaces, list && compositor && lunavel::IsKnownToIgnore(*list, *compositor));
}

// The way the compositor offers to minimise other programs' windows, if any.
std::unique_ptr<lunavel::WindowSystem> WaylandWindows() {
    // GNOME Shell is told by its program alone: at login it is busy drawing, and a round trip
    // would hold up the first hidden programs.
    if (const auto compositor = lunavel::WaylandConnection::DisplayProgram();
        compositor && lunavel::IsGnomeShell(*compositor)) {
        return lunavel::GnomeShellWindows::Connect(kExtensionWait);
    }
    auto connection = lunavel::WaylandConnection::Connect();
    if (!connection) {
        return nullptr;
    }
    if (connection->global(lunavel::kPlasmaWindowManagement)) {
        return lunavel::PlasmaWindows::Bind(std::move(connection));
    }
    if (auto sway = lunavel::SwayWindows::Connect(*connection)) {
        return sway;
    }
    return lunavel::ForeignToplevels::Bind(std::move(connection));
}

// Tells the next probe whether this compositor minimised what it was asked to.
void RememberAnswer(lunavel::ForeignToplevels& toplevels) {
    if (!toplevels.asked()) {
        return;
    }
    const bool ignored = toplevels.ignoredRequests(kMinimiseAnswerTime);
    const auto list = lunavel::IgnoringCompositorsFile();
    const auto compositor = toplevels.connection().compositorProgram();
    if (list && compositor) {
        lunavel::RememberAnswer(*list, *compositor, ignored);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--probe") {
        return static_cast<int>(Probe());
    }
    // A display that goes away must end the hider quietly, not by a signal.
    ::signal(SIGPIPE, SIG_IGN);
    // Holds no folder busy that the person may want to unmount.
    if (::chdir("/") != 0) {
        return EXIT_FAILURE;
    }
    const auto wayland = WaylandWindows();
    // Programs that draw through X11 are hidden there, also under Xwayland; but GNOME Shell's
    // extension hides them itself, and an X display that GNOME starts on demand would hold up
    // the first hidden programs while it starts.
    const auto* shell = dynamic_cast<lunavel::GnomeShellWindows*>(wayland.get());
    const auto x11 = shell != nullptr && shell->extensionReady()
                         ? std::unique_ptr<lunavel::X11Windows>()
                         : lunavel::X11Windows::Connect();
    std::vector<lunavel::WindowSystem*> systems;
    for (auto* system : {static_cast<lunavel::WindowSystem*>(x11.get()), wayland.get()}) {
        if (system != nullptr) {
            systems.push_back(system);
        }
    }
    // A failure status tells the launcher not to start the hider again in this run.
    if (systems.empty()) {
        return EXIT_FAILURE;
    }
    lunavel::HideSchedule schedule(lunavel::HideSchedule::Clock::now(), Bound(),
                                   kFirstWindowsGrace);
    lunavel::Hider(systems, schedule, lunavel::UniqueFd(STDIN_FILENO)).run();
    if (auto* toplevels = dynamic_cast<lunavel::ForeignToplevels*>(wayland.get())) {
        RememberAnswer(*toplevels);
    }
    return EXIT_SUCCESS;
}
