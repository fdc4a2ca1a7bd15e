// SPDX-License-Identifier: GPL-3.0-or-later
#include "process_tree.h"

#include "file_io.h"

#include <array>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace lunavel {
namespace {

// A stat line is some fifty numbers and a command name of at most 64 bytes.
constexpr std::size_t kMaxStatBytes = 4096;

// Enough for any real process tree; stops a corrupted chain from looping.
constexpr int kMaxAncestors = 256;

// Takes the next space-separated field off the front of `text`.
std::string_view NextField(std::string_view& text) {
    const auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    text.remove_prefix(start);
    const auto field = text.substr(0, text.find(' '));
    text.remove_prefix(field.size());
    return field;
}

} // namespace

std::optional<pid_t> ParsePid(std::string_view text) {
    pid_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<ProcessLinks> ParseProcessStat(std::string_view line) {
    // The command name sits in parentheses and may hold spaces and parentheses of its own.
    const auto close = line.rfind(')');
    if (close == std::string_view::npos || line.find('(') > close) {
        return std::nullopt;
    }
    auto rest = line.substr(close + 1);
    const auto state = NextField(rest);
    const auto parent = ParsePid(NextField(rest));
    NextField(rest); // process group
    const auto session = ParsePid(NextField(rest));
    if (state.size() != 1 || !parent || !session) {
        return std::nullopt;
    }
    return ProcessLinks{*parent, *session, state == "Z" || state == "X"};
}

std::optional<ProcessLinks> ReadProcessLinks(pid_t pid) {
    const auto path = "/proc/" + std::to_string(pid) + "/stat";
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return std::nullopt;
    }
    // The kernel hands the whole line over in one read.
    std::array<char, kMaxStatBytes> line{};
    const ssize_t got = ::read(fd.get(), line.data(), line.size());
    if (got <= 0) {
        return std::nullopt;
    }
    return ParseProcessStat({line.data(), static_cast<std::size_t>(got)});
}

std::optional<pid_t> OwningProgram(pid_t pid, const std::set<pid_t>& watched,
                                   const ProcessLookup& lookup) {
    pid_t current = pid;
    for (int depth = 0; current > 1 && depth < kMaxAncestors; ++depth) {
        if (watched.contains(current)) {
            return current;
        }
        const auto links = lookup(current);
        if (!links) {
            return std::nullopt;
        }
        if (watched.contains(links->session)) {
            return links->session;
        }
        current = links->parent;
    }
    return std::nullopt;
}

std::set<pid_t> LiveSessions() {
    std::set<pid_t> sessions;
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
         entry.increment(error)) {
        const auto pid = ParsePid(entry->path().filename().native());
        if (!pid) {
            continue;
        }
        const auto links = ReadProcessLinks(*pid);
        if (links && !links->ended) {
            sessions.insert(links->session);
        }
    }
    return sessions;
}

std::optional<pid_t> SocketPeer(int socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0) {
        return std::nullopt;
    }
    return peer.pid;
}

} // namespace lunavel
