// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sway_ipc.h"
#include "window_system.h"

#include <map>
#include <memory>
#include <set>

namespace lunavel {

class JsonValue;

// sway's Wayland windows through its IPC, which tells each window's pid. sway has no minimised
// state: a window is kept out of sight in its scratchpad, from which the person brings it back
// with `scratchpad show`. Its X11 windows are left to the X11 side.
class SwayWindows : public WindowSystem {
public:
    // Nothing when the compositor of the Wayland connection is not sway, or does not answer.
    static std::unique_ptr<SwayWindows> Connect(const WaylandConnection& wayland);

    int fd() const override { return ipc_.fd(); }
    bool broken() const override { return broken_; }
    bool readEvents() override;
    std::vector<WindowId> applicationWindows() override;
    std::optional<pid_t> windowPid(WindowId window) override;
    // Moves the window to the scratchpad.
    void iconify(WindowId window) override;
    std::vector<WindowId> shownAgain() override;
    // Each request is sent as it is made.
    void flush() override {}

private:
    // A window of a Wayland program, by its container id.
    struct Window {
        pid_t pid = 0;
        bool hidden = false; // sway said so since it was sent to the scratchpad
    };

    explicit SwayWindows(SwayIpc ipc) : ipc_(std::move(ipc)) {}
    bool readTree();
    void addWindows(const JsonValue& node);
    bool add(const JsonValue& container);
    void windowEvent(const JsonValue& event);
    void visibilityTold(WindowId window, bool visible);

    SwayIpc ipc_;
    bool broken_ = false;
    std::map<WindowId, Window> windows_;
    std::set<WindowId> iconified_;
    std::set<WindowId> shownAgain_;
    bool news_ = false;
};

} // namespace lunavel
