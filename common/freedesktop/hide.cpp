// SPDX-License-Identifier: GPL-3.0-or-later
// Hidden launches: the window hider helper, started and fed one pid per line.
#include "file_io.h"
#include "process_spawn.h"
#include "system_services.h"
#include "window_hiding.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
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

} // namespace

void WindowHider::hideWindowsOf(const HideRequest& program) {
    if (program_.empty() || !HasDisplay()) {
        return;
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
        return static_cast<HidingHere>(status);
    case HidingHere::Available:
        break;
    }
    return HidingHere::Available;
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
