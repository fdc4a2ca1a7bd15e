// SPDX-License-Identifier: GPL-3.0-or-later
#include "wayland_connection.h"

#include "process_tree.h"
#include "session_probe.h"

#include <poll.h>
#include <wayland-client-protocol.h>

namespace lunavel {
namespace {

// Connects to the session's compositor, keeps a list of the globals it offers and runs its events
// without blocking. Connect() makes one round trip, during which the registry handlers fill
// globals_ through their `data` pointer, so global() can answer once it returns. Later dispatches
// keep that list current.
void AddGlobal(void* data, wl_registry* /*registry*/, std::uint32_t name, const char* interface,
               std::uint32_t version) {
    static_cast<std::vector<WaylandGlobal>*>(data)->push_back({name, interface, version});
}

// A removal tells only the numeric name, so the entry is found by that and not by its interface.
void RemoveGlobal(void* data, wl_registry* /*registry*/, std::uint32_t name) {
    std::erase_if(*static_cast<std::vector<WaylandGlobal>*>(data),
                  [name](const WaylandGlobal& global) { return global.name == name; });
}

constexpr wl_registry_listener kRegistryListener{AddGlobal, RemoveGlobal};

std::optional<std::filesystem::path> PeerProgram(int fd) {
    const auto peer = SocketPeer(fd);
    if (!peer) {
        return std::nullopt;
    }
    std::error_code error;
    auto program = std::filesystem::read_symlink("/proc/" + std::to_string(*peer) + "/exe", error);
    return error ? std::nullopt : std::optional(program);
}

} // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::Connect() {
    // Without WAYLAND_DISPLAY the library would try "wayland-0": only a session that names a
    // compositor has one.
    if (!HasWaylandDisplay()) {
        return nullptr;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return nullptr;
    }
    // Owned at once, so that a failed round trip also disconnects.
    std::unique_ptr<WaylandConnection> connection(new WaylandConnection(display));
    if (!connection->roundtrip()) {
        return nullptr;
    }
    return connection;
}

std::optional<std::filesystem::path> WaylandConnection::DisplayProgram() {
    wl_display* display = HasWaylandDisplay() ? wl_display_connect(nullptr) : nullptr;
    if (display == nullptr) {
        return std::nullopt;
    }
    auto program = PeerProgram(wl_display_get_fd(display));
    wl_display_disconnect(display);
    return program;
}

// The listener keeps the address of globals_, so the object must stay where it was built. The
// request is only queued here; the answers come with Connect()'s round trip.
WaylandConnection::WaylandConnection(wl_display* display) : display_(display) {
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, &globals_);
}

// The registry is a proxy of this display and must go before the display is freed.
WaylandConnection::~WaylandConnection() {
    wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

// Returns a copy, which stays valid when a later event changes globals_.
std::optional<WaylandGlobal> WaylandConnection::global(const std::string& interface) const {
    for (const auto& offered : globals_) {
        if (offered.interface == interface) {
            return offered;
        }
    }
    return std::nullopt;
}

bool WaylandConnection::dispatch() {
    // Preparing to read fails while events are still queued, so those are run first. Once it
    // succeeds, it must be matched by a read or a cancel, as both branches below do.
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) {
            return false;
        }
    }
    wl_display_flush(display_);
    pollfd entry{fd(), POLLIN, 0};
    // A zero timeout makes this a mere look at the socket. An error or hang-up also counts as
    // ready, so the read then reports it.
    if (::poll(&entry, 1, 0) > 0) {
        if (wl_display_read_events(display_) < 0) {
            return false;
        }
    } else {
        wl_display_cancel_read(display_);
    }
    // Reading only queues the events; their handlers run here.
    return wl_display_dispatch_pending(display_) >= 0;
}

std::optional<pid_t> WaylandConnection::compositorPid() const {
    return SocketPeer(fd());
}

std::optional<std::filesystem::path> WaylandConnection::compositorProgram() const {
    return PeerProgram(fd());
}

} // namespace lunavel
