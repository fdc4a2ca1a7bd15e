// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the windows that KWin lists, one a line: the pid, 1 when minimised else 0, the app_id.
// The tests' eyes on a Wayland session; KWin answers it only when a desktop entry grants it.
#include "plasma_listeners.h"
#include "wayland_connection.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

// Window events fill one record per handle in a shared map while main waits in its roundtrips, and
// main prints the records afterwards. The callbacks reach that map directly, so their data
// pointers stay unused. The manager's listener must be in place before the first roundtrip.
struct Window {
    std::uint32_t pid = 0;
    std::uint32_t state = 0;
    std::string appId;
};

std::map<org_kde_plasma_window*, Window> windows;

void AppId(void* /*data*/, org_kde_plasma_window* window, const char* appId) {
    windows[window].appId = appId;
}
void State(void* /*data*/, org_kde_plasma_window* window, std::uint32_t state) {
    windows[window].state = state;
}
void Pid(void* /*data*/, org_kde_plasma_window* window, std::uint32_t pid) {
    windows[window].pid = pid;
}

// libwayland aborts on an event whose handler is null, so the handlers not replaced here must stay
// filled in.
constexpr org_kde_plasma_window_listener WindowListener() {
    auto listener = lunavel::IgnoringWindowListener();
    listener.app_id_changed = AppId;
    listener.state_changed = State;
    listener.pid_changed = Pid;
    return listener;
}
constexpr org_kde_plasma_window_listener kWindowListener = WindowListener();

void WindowByUuid(void* /*data*/, org_kde_plasma_window_management* manager, std::uint32_t /*id*/,
                  const char* uuid) {
    auto* window = org_kde_plasma_window_management_get_window_by_uuid(manager, uuid);
    // Indexing alone creates the record, so a window that sends none of the three events still
    // prints, as "0 0" and an empty app_id.
    windows[window];
    org_kde_plasma_window_add_listener(window, &kWindowListener, nullptr);
}

constexpr org_kde_plasma_window_management_listener ManagerListener() {
    auto listener = lunavel::IgnoringManagerListener();
    listener.window_with_uuid = WindowByUuid;
    return listener;
}
constexpr org_kde_plasma_window_management_listener kManagerListener = ManagerListener();

} // namespace

int main() {
    const auto connection = lunavel::WaylandConnection::Connect();
    const auto offered =
        connection ? connection->global("org_kde_plasma_window_management") : std::nullopt;
    if (!offered || offered->version < 13) {
        return 1;
    }
    auto* manager = static_cast<org_kde_plasma_window_management*>(wl_registry_bind(
        connection->registry(), offered->name, &org_kde_plasma_window_management_interface,
        lunavel::kPlasmaNewestVersion));
    org_kde_plasma_window_management_add_listener(manager, &kManagerListener, nullptr);
    // The first roundtrip delivers the uuids, whose handler requests each window; the second
    // returns after the server has handled those requests and sent their initial events.
    if (!connection->roundtrip() || !connection->roundtrip()) {
        return 1;
    }
    for (const auto& [handle, window] : windows) {
        // The state is a set of flags: the mask keeps other bits from turning the column to 1.
        std::printf("%u %d %s\n", window.pid,
                    (window.state & ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_MINIMIZED) != 0 ? 1 : 0,
                    window.appId.c_str());
    }
    return 0;
}
