// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>
#include <xcb/xcb.h>

namespace lunavel::test {

// A private X server (Xvfb) on a free display, with the openbox window manager or none, started
// for one test and stopped with it. The test's own connection looks at the windows.
class XSession {
public:
    enum class WindowManager { Openbox, None };

    explicit XSession(WindowManager manager = WindowManager::Openbox);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // ":<number>", for DISPLAY.
    const std::string& display() const { return display_; }

    // The ICCCM state that the window manager gave the window (1 normal, 3 iconic), if any.
    std::optional<std::uint32_t> wmState(xcb_window_t window);
    bool hasNetWmState(xcb_window_t window, const char* state);
    // Whether the window manager lets the person do that to the window, by the actions it lists in
    // _NET_WM_ALLOWED_ACTIONS ("_NET_WM_ACTION_MAXIMIZE_HORZ").
    bool allowsAction(xcb_window_t window, const char* action);
    // Whether the window's WM_NORMAL_HINTS give it a minimum size equal to its maximum size.
    bool fixedSize(xcb_window_t window);
    bool viewable(xcb_window_t window);
    // The window that the window manager made active (_NET_ACTIVE_WINDOW), if any.
    std::optional<xcb_window_t> activeWindow();
    // The window manager's client windows from the bottom of the stack to the top.
    std::vector<xcb_window_t> stackingOrder();
    // The window manager's client windows in the order they were first mapped.
    std::vector<xcb_window_t> mappingOrder();
    // The window that the client says it belongs to (WM_TRANSIENT_FOR), if any.
    std::optional<xcb_window_t> transientFor(xcb_window_t window);
    // The windows in the window manager's client list whose WM_CLASS instance name is that.
    std::vector<xcb_window_t> clientsOfClass(const std::string& instance);

    // Returns once the window manager has handled every request sent to it so far by any client:
    // it asks it to iconify a window of the test's own and waits until it has.
    void syncWithWindowManager();

private:
    void startServer();
    void startWindowManager();
    // A small window of the test's own, mapped on the root.
    xcb_window_t mapProbeWindow();
    // Whether the window manager puts a new window in its client list within half a second.
    bool listsNewWindows();
    xcb_atom_t atom(const char* name);
    std::vector<xcb_atom_t> atomList(xcb_window_t window, const char* property);
    std::vector<xcb_window_t> clientList(const char* property = "_NET_CLIENT_LIST");

    pid_t server_ = -1;
    pid_t manager_ = -1;
    std::string display_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
};

inline constexpr std::uint32_t kNormalState = 1;
inline constexpr std::uint32_t kIconicState = 3;

} // namespace lunavel::test
