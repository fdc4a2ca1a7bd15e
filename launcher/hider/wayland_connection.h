// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>
#include <wayland-client-core.h>

struct wl_registry;

namespace lunavel {

// A global object that the compositor offers this client.
struct WaylandGlobal {
    std::uint32_t name = 0;
    std::string interface;
    std::uint32_t version = 0;
};

// The connection to the session's compositor, and the globals it offers.
class WaylandConnection {
public:
    // Nothing when WAYLAND_DISPLAY names no compositor that answers.
    static std::unique_ptr<WaylandConnection> Connect();
    // The program of the compositor that WAYLAND_DISPLAY names, asked of its socket alone: no
    // round trip, which a compositor busy drawing answers late.
    static std::optional<std::filesystem::path> DisplayProgram();
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* display() const { return display_; }
    wl_registry* registry() const { return registry_; }
    int fd() const { return wl_display_get_fd(display_); }
    bool broken() const { return wl_display_get_error(display_) != 0; }
    const std::vector<WaylandGlobal>& globals() const { return globals_; }
    std::optional<WaylandGlobal> global(const std::string& interface) const;

    // Reads what has arrived, without blocking, and runs its handlers; false once broken.
    bool dispatch();
    // Waits for the compositor to have handled every request sent so far.
    bool roundtrip() { return wl_display_roundtrip(display_) >= 0; }
    void flush() { wl_display_flush(display_); }
    // The compositor at the other end of the socket, and its program, where they can be told.
    std::optional<pid_t> compositorPid() const;
    std::optional<std::filesystem::path> compositorProgram() const;

private:
    explicit WaylandConnection(wl_display* display);

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    std::vector<WaylandGlobal> globals_;
};

} // namespace lunavel
