// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plasma-window-management-client-protocol.h"

#include <cstdint>

namespace lunavel {

// The version of org_kde_plasma_window_management whose events the listeners below cover.
inline constexpr std::uint32_t kPlasmaNewestVersion = 16;

// The arguments after the data pointer are spelled out at each use, the sender's proxy first. They
// must match the listener's member exactly, signedness included, or the assignment does not
// compile.
template <typename... Args> void IgnoreEvent(void* /*data*/, Args... /*args*/) {}

// Listeners that ignore every event up to kPlasmaNewestVersion; each user sets those it handles.
// Newer protocols add events, which a bind of that version is never sent, so those stay unset.
constexpr org_kde_plasma_window_listener IgnoringWindowListener() {
    // The braces set every member to null, including ones that a newer protocol header adds.
    // libwayland aborts the client when an event arrives whose member is null, so each event up to
    // the bound version needs a function here.
    org_kde_plasma_window_listener listener{};
    listener.title_changed = IgnoreEvent<org_kde_plasma_window*, const char*>;
    listener.app_id_changed = IgnoreEvent<org_kde_plasma_window*, const char*>;
    listener.state_changed = IgnoreEvent<org_kde_plasma_window*, std::uint32_t>;
    listener.virtual_desktop_changed = IgnoreEvent<org_kde_plasma_window*, std::int32_t>;
    listener.themed_icon_name_changed = IgnoreEvent<org_kde_plasma_window*, const char*>;
    listener.unmapped = IgnoreEvent<org_kde_plasma_window*>;
    listener.initial_state = IgnoreEvent<org_kde_plasma_window*>;
    listener.parent_window = IgnoreEvent<org_kde_plasma_window*, org_kde_plasma_window*>;
    listener.geometry = IgnoreEvent<org_kde_plasma_window*, std::int32_t, std::int32_t,
                                    std::uint32_t, std::uint32_t>;
    listener.icon_changed = IgnoreEvent<org_kde_plasma_window*>;
    listener.pid_changed = IgnoreEvent<org_kde_plasma_window*, std::uint32_t>;
    listener.virtual_desktop_entered = IgnoreEvent<org_kde_plasma_window*, const char*>;
    listener.virtual_desktop_left = IgnoreEvent<org_kde_plasma_window*, const char*>;
    listener.application_menu = IgnoreEvent<org_kde_plasma_window*, const char*, const char*>;
    listener.activity_entered = IgnoreEvent<org_kde_plasma_window*, const char*>;
    listener.activity_left = IgnoreEvent<org_kde_plasma_window*, const char*>;
    listener.resource_name_changed = IgnoreEvent<org_kde_plasma_window*, const char*>;
    // Returned by value for the user to change. libwayland keeps only the pointer it is given, so
    // the finished listener must live as long as the proxies that use it, not in a local variable.
    return listener;
}

// Works as the window listener does. When kPlasmaNewestVersion is raised, the events added up to
// that version must be set in both functions first.
constexpr org_kde_plasma_window_management_listener IgnoringManagerListener() {
    org_kde_plasma_window_management_listener listener{};
    listener.show_desktop_changed = IgnoreEvent<org_kde_plasma_window_management*, std::uint32_t>;
    listener.window = IgnoreEvent<org_kde_plasma_window_management*, std::uint32_t>;
    listener.stacking_order_changed = IgnoreEvent<org_kde_plasma_window_management*, wl_array*>;
    listener.stacking_order_uuid_changed =
        IgnoreEvent<org_kde_plasma_window_management*, const char*>;
    listener.window_with_uuid =
        IgnoreEvent<org_kde_plasma_window_management*, std::uint32_t, const char*>;
    return listener;
}

} // namespace lunavel
