// SPDX-License-Identifier: GPL-3.0-or-later
#include "plasma_windows.h"

#include "plasma_listeners.h"

#include <algorithm>
#include <utility>

namespace lunavel {
namespace {

// The oldest version that the hider can use: 4 brought initial_state and destroy.
constexpr std::uint32_t kOldestVersion = 4;
// Since this version a window is announced by uuid, and its numeric id is not to be used.
constexpr std::uint32_t kUuidVersion = 13;

// `data` is the Window that add() gave to the listener, so that object must keep its address for
// as long as its handle exists.
PlasmaWindows::Window& WindowOf(void* data) {
    return *static_cast<PlasmaWindows::Window*>(data);
}

void StateChanged(void* data, org_kde_plasma_window* /*handle*/, std::uint32_t state) {
    auto& window = WindowOf(data);
    window.owner->stateChanged(window, state);
}

// Pids 0 and 1 name no program that could own a window, so they count as not told: 4321 is stored,
// 0 clears the field.
void PidChanged(void* data, org_kde_plasma_window* /*handle*/, std::uint32_t pid) {
    WindowOf(data).pid = pid > 1 ? std::optional(static_cast<pid_t>(pid)) : std::nullopt;
}

void InitialState(void* data, org_kde_plasma_window* /*handle*/) {
    auto& window = WindowOf(data);
    window.owner->windowReady(window);
}

// windowGone() frees the Window that `data` points to, so nothing may use `window` after this
// call.
void Unmapped(void* data, org_kde_plasma_window* /*handle*/) {
    auto& window = WindowOf(data);
    window.owner->windowGone(window);
}

constexpr org_kde_plasma_window_listener WindowListener() {
    auto listener = IgnoringWindowListener();
    listener.state_changed = StateChanged;
    listener.unmapped = Unmapped;
    listener.initial_state = InitialState;
    listener.pid_changed = PidChanged;
    return listener;
}
constexpr org_kde_plasma_window_listener kWindowListener = WindowListener();

PlasmaWindows& ManagerOf(void* data) {
    return *static_cast<PlasmaWindows*>(data);
}

// From kUuidVersion on the same window comes through WindowByUuid; the check keeps this event from
// adding it by its numeric id.
void WindowById(void* data, org_kde_plasma_window_management* manager, std::uint32_t id) {
    auto& windows = ManagerOf(data);
    if (windows.version() < kUuidVersion) {
        windows.add(org_kde_plasma_window_management_get_window(manager, id));
    }
}

void WindowByUuid(void* data, org_kde_plasma_window_management* manager, std::uint32_t /*id*/,
                  const char* uuid) {
    ManagerOf(data).add(org_kde_plasma_window_management_get_window_by_uuid(manager, uuid));
}

constexpr org_kde_plasma_window_management_listener ManagerListener() {
    auto listener = IgnoringManagerListener();
    listener.window = WindowById;
    listener.window_with_uuid = WindowByUuid;
    return listener;
}
constexpr org_kde_plasma_window_management_listener kManagerListener = ManagerListener();

} // namespace

std::unique_ptr<PlasmaWindows> PlasmaWindows::Bind(std::unique_ptr<WaylandConnection> connection) {
    const auto offered = connection->global(kPlasmaWindowManagement);
    if (!offered || offered->version < kOldestVersion) {
        return nullptr;
    }
    const auto version = std::min(offered->version, kPlasmaNewestVersion);
    auto* manager = static_cast<org_kde_plasma_window_management*>(
        wl_registry_bind(connection->registry(), offered->name,
                         &org_kde_plasma_window_management_interface, version));
    std::unique_ptr<PlasmaWindows> windows(
        new PlasmaWindows(std::move(connection), manager, version));
    org_kde_plasma_window_management_add_listener(manager, &kManagerListener, windows.get());
    // The windows open now, and their pids, before the first launch is looked at.
    if (!windows->connection_->roundtrip() || !windows->connection_->roundtrip()) {
        return nullptr;
    }
    return windows;
}

PlasmaWindows::PlasmaWindows(std::unique_ptr<WaylandConnection> connection,
                             org_kde_plasma_window_management* manager, std::uint32_t version)
    : connection_(std::move(connection)), manager_(manager), version_(version) {}

// Runs while connection_ is still open, since members are destroyed after this body. The window
// proxies go before their manager, and the flush sends what was queued before the socket closes.
PlasmaWindows::~PlasmaWindows() {
    for (const auto& [id, window] : windows_) {
        org_kde_plasma_window_destroy(window->handle);
    }
    org_kde_plasma_window_management_destroy(manager_);
    connection_->flush();
}

// The Window lives on the heap because the listener keeps its address; the map owns it and may
// rearrange its nodes freely. Ids count up from 1 and are not handed out again, so an old id
// cannot come to mean a newer window.
void PlasmaWindows::add(org_kde_plasma_window* handle) {
    auto window = std::make_unique<Window>();
    window->owner = this;
    window->id = nextId_++;
    window->handle = handle;
    org_kde_plasma_window_add_listener(handle, &kWindowListener, window.get());
    // emplace takes both arguments by reference, so `window` is still filled when its id is read.
    windows_.emplace(window->id, std::move(window));
}

// Only windows iconified here are followed. A state without the minimised bit counts as shown
// again only after one that had it: a change of focus that arrives before the compositor has acted
// on iconify() finds `minimised` false and reports nothing.
void PlasmaWindows::stateChanged(Window& window, std::uint32_t state) {
    window.state = state;
    if (!iconified_.contains(window.id)) {
        return;
    }
    const bool minimised = (state & ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_MINIMIZED) != 0;
    if (minimised) {
        window.minimised = true;
    } else if (window.minimised) {
        // Shown again after the compositor had minimised it: the program presented it.
        window.minimised = false;
        shownAgain_.insert(window.id);
        news_ = true;
    }
}

// Until this runs, applicationWindows() leaves the window out, even if its pid has already come.
void PlasmaWindows::windowReady(Window& window) {
    window.told = true;
    news_ = true;
}

// The id is copied first, because the last erase destroys `window`. Removing it from shownAgain_
// keeps shownAgain() from naming a window that no longer exists.
void PlasmaWindows::windowGone(Window& window) {
    const auto id = window.id;
    org_kde_plasma_window_destroy(window.handle);
    iconified_.erase(id);
    shownAgain_.erase(id);
    windows_.erase(id);
}

// The handlers run inside dispatch() and set news_, which is handed over and reset here. Bind's
// round trips may have set it already, so the first call can return true without new events. A
// failed dispatch shows through broken(), not through this result.
bool PlasmaWindows::readEvents() {
    connection_->dispatch();
    return std::exchange(news_, false);
}

std::vector<WindowId> PlasmaWindows::applicationWindows() {
    return ToldWindows(windows_);
}

// Nothing both for an unknown window and for one whose pid has not been told.
std::optional<pid_t> PlasmaWindows::windowPid(WindowId window) {
    const auto found = windows_.find(window);
    return found != windows_.end() ? found->second->pid : std::nullopt;
}

// An id whose window has gone is ignored. The window is marked before the request is made, so that
// stateChanged() follows the answer; clearing `minimised` makes a repeated call wait for a fresh
// confirmation.
void PlasmaWindows::iconify(WindowId window) {
    const auto found = windows_.find(window);
    if (found == windows_.end()) {
        return;
    }
    iconified_.insert(window);
    found->second->minimised = false;
    // The first flag says which bits to change and the second their values, so other states stay
    // as they are. The request is only queued until the connection is flushed.
    org_kde_plasma_window_set_state(found->second->handle,
                                    ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_MINIMIZED,
                                    ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_MINIMIZED);
}

// Each return to view is reported once; a window must be minimised and shown anew to be listed
// again.
std::vector<WindowId> PlasmaWindows::shownAgain() {
    return TakeAll(shownAgain_);
}

} // namespace lunavel
