// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "wayland_connection.h"
#include "window_system.h"

#include <map>
#include <memory>
#include <set>

struct org_kde_plasma_window;
struct org_kde_plasma_window_management;

namespace lunavel {

inline constexpr const char* kPlasmaWindowManagement = "org_kde_plasma_window_management";

// KWin's windows through org_kde_plasma_window_management, which tells each window's pid and
// minimises any window on request. KWin offers it only to programs that its desktop entry grants.
class PlasmaWindows : public WindowSystem {
public:
    // Nothing when the compositor does not offer the protocol to this program.
    static std::unique_ptr<PlasmaWindows> Bind(std::unique_ptr<WaylandConnection> connection);
    ~PlasmaWindows() override;

    int fd() const override { return connection_->fd(); }
    bool broken() const override { return connection_->broken(); }
    bool readEvents() override;
    std::vector<WindowId> applicationWindows() override;
    std::optional<pid_t> windowPid(WindowId window) override;
    void iconify(WindowId window) override;
    std::vector<WindowId> shownAgain() override;
    void flush() override { connection_->flush(); }

    // What the compositor tells of one window; public for the listeners.
    struct Window {
        PlasmaWindows* owner = nullptr;
        WindowId id = 0;
        org_kde_plasma_window* handle = nullptr;
        std::optional<pid_t> pid;
        std::uint32_t state = 0;
        bool told = false;      // its initial state has been told
        bool minimised = false; // the compositor said so since it was iconified here
    };
    void add(org_kde_plasma_window* handle);
    void stateChanged(Window& window, std::uint32_t state);
    void windowReady(Window& window);
    void windowGone(Window& window);
    std::uint32_t version() const { return version_; }
    org_kde_plasma_window_management* manager() const { return manager_; }

private:
    PlasmaWindows(std::unique_ptr<WaylandConnection> connection,
                  org_kde_plasma_window_management* manager, std::uint32_t version);

    std::unique_ptr<WaylandConnection> connection_;
    org_kde_plasma_window_management* manager_;
    std::uint32_t version_;
    WindowId nextId_ = 1;
    std::map<WindowId, std::unique_ptr<Window>> windows_;
    std::set<WindowId> iconified_;
    std::set<WindowId> shownAgain_;
    bool news_ = false;
};

} // namespace lunavel
