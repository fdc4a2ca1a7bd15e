// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "file_io.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lunavel {

class WaylandConnection;

// A message of sway's IPC (the i3 IPC protocol): a reply to a request of the same type, or an
// event, whose type has the high bit set.
struct SwayMessage {
    std::uint32_t type = 0;
    std::string payload;
};

enum class SwayRequest : std::uint32_t { RunCommand = 0, Subscribe = 2, GetTree = 4 };
inline constexpr std::uint32_t kSwayWindowEvent = 0x80000003;

// The bytes of a message, header first.
std::string EncodeSwayMessage(std::uint32_t type, std::string_view payload);

// Takes the first whole message off the front of the bytes received. Nothing while it has not
// all arrived; `corrupt` is set when the bytes are no message.
std::optional<SwayMessage> TakeSwayMessage(std::string& received, bool& corrupt);

// A connection to sway's IPC socket.
class SwayIpc {
public:
    // The IPC of the compositor at the other end of the Wayland connection; nothing when that
    // compositor is not sway, or its IPC does not answer.
    static std::optional<SwayIpc> Connect(const WaylandConnection& wayland);

    int fd() const { return socket_.get(); }
    // Sends a request; its reply comes among the messages received later. False once the
    // connection is lost.
    bool send(SwayRequest type, std::string_view payload);
    // Sends a request and waits, a bounded time, for its reply. What arrives before the reply is
    // left out: a reply tells the state after it.
    std::optional<std::string> request(SwayRequest type, std::string_view payload);
    // Reads what has arrived, without blocking; false once the connection is lost or corrupt.
    bool receive();
    // The next message received whole.
    std::optional<SwayMessage> take();

private:
    explicit SwayIpc(UniqueFd socket) : socket_(std::move(socket)) {}

    UniqueFd socket_;
    std::string received_;
    bool corrupt_ = false;
};

} // namespace lunavel
