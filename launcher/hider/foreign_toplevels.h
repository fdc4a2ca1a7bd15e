// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "wayland_connection.h"
#include "window_system.h"

#include <chrono>
#include <map>
#include <memory>
#include <set>

struct zwlr_foreign_toplevel_handle_v1;
struct zwlr_foreign_toplevel_manager_v1;

namespace lunavel {

inline constexpr const char* kForeignToplevelManager = "zwlr_foreign_toplevel_manager_v1";

// The toplevels of a wlroots compositor through zwlr_foreign_toplevel_manager_v1, which names
// them by app_id only and may, or may not, minimise one on request.
class ForeignToplevels : public WindowSystem {
public:
    using Clock = std::chrono::steady_clock;

    // Nothing when the compositor does not offer the protocol.
    static std::unique_ptr<ForeignToplevels> Bind(std::unique_ptr<WaylandConnection> connection);
    ~ForeignToplevels() override;

    int fd() const override { return connection_->fd(); }
    bool broken() const override { return connection_->broken(); }
    bool readEvents() override;
    std::vector<WindowId> applicationWindows() override;
    std::optional<pid_t> windowPid(WindowId /*window*/) override { return std::nullopt; }
    std::optional<NamedWindow> windowName(WindowId window) override;
    std::uint64_t arrivals() const override { return arrivals_; }
    void iconify(WindowId window) override;
    std::vector<WindowId> shownAgain() override;
    void flush() override { connection_->flush(); }

    // Waits, up to `answerTime` after the last request, until the compositor has said whether
    // it minimised each toplevel asked for. True when some request went unanswered: the
    // compositor does not minimise other programs' windows.
    bool ignoredRequests(Clock::duration answerTime);
    bool asked() const { return lastRequest_.has_value(); }
    const WaylandConnection& connection() const { return *connection_; }

    // What the compositor tells of one toplevel; public for the listeners.
    struct Toplevel {
        ForeignToplevels* owner = nullptr;
        WindowId id = 0;
        zwlr_foreign_toplevel_handle_v1* handle = nullptr;
        std::string appId;
        bool minimised = false;
        bool told = false; // all of it has been told (done)
        bool closed = false;
    };
    void add(zwlr_foreign_toplevel_handle_v1* handle);
    void stateChanged(Toplevel& toplevel, bool minimised);
    void toplevelDone(Toplevel& toplevel);
    void toplevelClosed(Toplevel& toplevel);

private:
    ForeignToplevels(std::unique_ptr<WaylandConnection> connection,
                     zwlr_foreign_toplevel_manager_v1* manager);
    bool waitForAnswers(Clock::time_point until);

    std::unique_ptr<WaylandConnection> connection_;
    zwlr_foreign_toplevel_manager_v1* manager_;
    std::uint64_t arrivals_ = 0;
    std::map<WindowId, std::unique_ptr<Toplevel>> toplevels_;
    std::set<WindowId> iconified_;
    std::map<WindowId, Clock::time_point> unanswered_; // minimise asked, not yet told
    std::optional<Clock::time_point> lastRequest_;
    std::set<WindowId> shownAgain_;
    bool news_ = false;
};

} // namespace lunavel
