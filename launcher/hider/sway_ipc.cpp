// SPDX-License-Identifier: GPL-3.0-or-later
#include "sway_ipc.h"

#include "process_tree.h"
#include "wayland_connection.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace lunavel {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kMagic = "i3-ipc";
constexpr std::size_t kHeaderBytes = kMagic.size() + 2 * sizeof(std::uint32_t);
// Far above the tree of any real session, which is some kilobytes a window.
constexpr std::uint32_t kMaxPayloadBytes = 64 * 1024 * 1024;
// sway answers at once; a sway that does not is treated as gone.
constexpr auto kReplyTime = 2s;

std::uint32_t ReadWord(const std::string& bytes, std::size_t at) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    return word;
}

void AppendWord(std::string& bytes, std::uint32_t word) {
    char raw[sizeof word];
    std::memcpy(raw, &word, sizeof word);
    bytes.append(raw, sizeof raw);
}

UniqueFd ConnectTo(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto& name = path.native();
    if (name.empty() || name.size() >= sizeof address.sun_path) {
        return {};
    }
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid() ||
        ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return {};
    }
    return socket;
}

int MillisecondsUntil(std::chrono::steady_clock::time_point moment) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(moment - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The sockets where the IPC of that compositor may be: the one SWAYSOCK names, as sway's own
// programs have it, else the one that sway makes in the runtime folder.
std::vector<std::filesystem::path> SwaySocketCandidates(pid_t compositor) {
    std::vector<std::filesystem::path> candidates;
    if (const char* named = std::getenv("SWAYSOCK"); named != nullptr && named[0] != '\0') {
        candidates.emplace_back(named);
    }
    // As sway names it when SWAYSOCK did not name one for it.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::filesystem::path folder =
        runtime != nullptr && runtime[0] != '\0' ? runtime : "/tmp";
    candidates.push_back(folder / ("sway-ipc." + std::to_string(::getuid()) + "." +
                                   std::to_string(compositor) + ".sock"));
    return candidates;
}

} // namespace

std::string EncodeSwayMessage(std::uint32_t type, std::string_view payload) {
    std::string bytes(kMagic);
    AppendWord(bytes, static_cast<std::uint32_t>(payload.size()));
    AppendWord(bytes, type);
    bytes.append(payload);
    return bytes;
}

std::optional<SwayMessage> TakeSwayMessage(std::string& received, bool& corrupt) {
    const auto magic = std::string_view(received).substr(0, kMagic.size());
    if (!kMagic.starts_with(magic)) {
        corrupt = true;
        return std::nullopt;
    }
    if (received.size() < kHeaderBytes) {
        return std::nullopt;
    }
    const auto length = ReadWord(received, kMagic.size());
    if (length > kMaxPayloadBytes) {
        corrupt = true;
        return std::nullopt;
    }
    if (received.size() < kHeaderBytes + length) {
        return std::nullopt;
    }
    SwayMessage message{ReadWord(received, kMagic.size() + sizeof length),
                        received.substr(kHeaderBytes, length)};
    received.erase(0, kHeaderBytes + length);
    return message;
}

std::optional<SwayIpc> SwayIpc::Connect(const WaylandConnection& wayland) {
    const auto compositor = wayland.compositorPid();
    if (!compositor) {
        return std::nullopt;
    }
    for (const auto& candidate : SwaySocketCandidates(*compositor)) {
        // A SWAYSOCK inherited from another session leads to another compositor.
        auto socket = ConnectTo(candidate);
        if (socket.valid() && SocketPeer(socket.get()) == compositor) {
            return SwayIpc(std::move(socket));
        }
    }
    return std::nullopt;
}

bool SwayIpc::send(SwayRequest type, std::string_view payload) {
    const auto bytes = EncodeSwayMessage(static_cast<std::uint32_t>(type), payload);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t wrote =
            ::send(socket_.get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(wrote);
    }
    return true;
}

std::optional<std::string> SwayIpc::request(SwayRequest type, std::string_view payload) {
    if (!send(type, payload)) {
        return std::nullopt;
    }
    const auto until = std::chrono::steady_clock::now() + kReplyTime;
    while (true) {
        while (auto message = take()) {
            if (message->type == static_cast<std::uint32_t>(type)) {
                return std::move(message->payload);
            }
        }
        pollfd entry{socket_.get(), POLLIN, 0};
        const int ready = ::poll(&entry, 1, MillisecondsUntil(until));
        if (ready == 0 || (ready < 0 && errno != EINTR) || !receive()) {
            return std::nullopt;
        }
    }
}

bool SwayIpc::receive() {
    char buffer[16384];
    while (true) {
        const ssize_t got = ::recv(socket_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            received_.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !corrupt_;
    }
}

std::optional<SwayMessage> SwayIpc::take() {
    return TakeSwayMessage(received_, corrupt_);
}

} // namespace lunavel
