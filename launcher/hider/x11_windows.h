// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window_system.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sys/types.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace lunavel {

// The X display as the hider sees it: the top-level windows of applications, who made them, and
// the window manager's iconify request.
class X11Windows : public WindowSystem {
public:
    // Nothing when no X display can be reached.
    static std::unique_ptr<X11Windows> Connect();
    ~X11Windows() override;
    X11Windows(const X11Windows&) = delete;
    X11Windows& operator=(const X11Windows&) = delete;

    int fd() const override { return xcb_get_file_descriptor(connection_); }
    bool broken() const override { return xcb_connection_has_error(connection_) != 0; }

    bool readEvents() override;
    // The application windows: those the window manager lists, those it took into a frame, and
    // those mapped on the root (with no window manager).
    std::vector<WindowId> applicationWindows() override;
    // The process that made the window: the one its _NET_WM_PID names, else the process of the
    // client that owns the window, where the X server can tell it.
    std::optional<pid_t> windowPid(WindowId window) override;
    // Asks the window manager to iconify the window, as ICCCM has a client do it, and from then on
    // hears of the window's state.
    void iconify(WindowId window) override;
    // Of the windows iconified here, those shown again since the last call: a program that
    // presents its window right after showing it undoes the iconify.
    std::vector<WindowId> shownAgain() override;
    void flush() override { xcb_flush(connection_); }

private:
    X11Windows(xcb_connection_t* connection, int screen);
    // The windows that were mapped before the hider started.
    void findMappedOnRoot();
    // The windows that the window manager lists (_NET_CLIENT_LIST).
    void readClientList();
    // The process of the client that owns the resource, as the X server tells it.
    std::optional<pid_t> clientPid(std::uint32_t resource);

    xcb_connection_t* connection_;
    int screen_;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t changeState_ = XCB_NONE;
    xcb_atom_t wmState_ = XCB_NONE;
    // Whether the server's client pids are processes of this system: it runs here, in the same
    // pid namespace, and tells them (the X-Resource extension).
    bool clientPidsAreOurs_ = false;
    std::set<xcb_window_t> mappedOnRoot_;
    std::set<xcb_window_t> framed_; // taken into a frame since the hider started
    std::vector<xcb_window_t> clientList_;
    bool clientListChanged_ = true; // not read yet, or changed since
    std::map<xcb_window_t, std::optional<pid_t>> pids_;
    std::set<xcb_window_t> iconified_;    // those whose state the hider hears of
    std::set<xcb_window_t> stateChanged_; // of those, the ones whose WM_STATE changed since
                                          // shownAgain() last looked
};

} // namespace lunavel
