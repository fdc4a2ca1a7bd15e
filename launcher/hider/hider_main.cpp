// SPDX-License-Identifier: GPL-3.0-or-later
// lnvlauncher-hider: iconifies the first windows of the programs that the launcher opens hidden.
// The launcher starts it at its first hidden launch and writes it the pid of each; a separate
// process keeps X11 out of the launcher and outlives it without holding up the next launch.
#include "hider.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The longest a hidden program's windows are waited for.
constexpr auto kHideBound = 60s;
// After a program's first window, how long its other first windows (a splash screen's main
// window, a second document) are still hidden.
constexpr auto kFirstWindowsGrace = 2s;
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

} // namespace

int main() {
    // A display that goes away must end the hider quietly, not by a signal.
    ::signal(SIGPIPE, SIG_IGN);
    // Holds no folder busy that the person may want to unmount.
    if (::chdir("/") != 0) {
        return EXIT_FAILURE;
    }
    // A failure status tells the launcher not to start the hider again in this run.
    const auto windows = lunavel::X11Windows::Connect();
    if (!windows) {
        return EXIT_FAILURE;
    }
    lunavel::HideSchedule schedule(lunavel::HideSchedule::Clock::now(), Bound(),
                                   kFirstWindowsGrace);
    lunavel::Hider(*windows, schedule, lunavel::UniqueFd(STDIN_FILENO)).run();
    return EXIT_SUCCESS;
}
