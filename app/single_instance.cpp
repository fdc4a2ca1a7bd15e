// SPDX-License-Identifier: GPL-3.0-or-later
// One lunavel per desktop session: two would each save the list, and the last save would win
// without a word. A later start asks the running one to come to the front, through a socket in a
// folder that only the user can enter; no lock file is left behind, since the lock is on that
// folder and dies with its holder.
#include "single_instance.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace lunavel {
namespace {

constexpr mode_t kPrivateFolderMode = 0700;
// Long enough for a lunavel that is busy to get back to its event loop.
constexpr int kAnswerTimeoutMs = 3000;
constexpr char kAnswer = '!';

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool IsAbsolute(const std::string& folder) {
    return !folder.empty() && folder.front() == '/';
}

// A display named by a path stays one file name, and two displays never share one.
std::string Escaped(std::string_view display) {
    std::string name;
    for (const char c : display) {
        if (c == '/') {
            name += "%2F";
        } else if (c == '%') {
            name += "%25";
        } else {
            name += c;
        }
    }
    return name;
}

// A relative folder would depend on where lunavel was started from.
std::filesystem::path BaseFolder(const SessionPlace& place) {
    if (IsAbsolute(place.runtimeFolder)) {
        return place.runtimeFolder;
    }
    if (IsAbsolute(place.temporaryFolder)) {
        return place.temporaryFolder;
    }
    return "/tmp";
}

std::string SessionName(const SessionPlace& place) {
    if (!place.waylandDisplay.empty()) {
        return "wayland-" + Escaped(place.waylandDisplay);
    }
    if (!place.x11Display.empty()) {
        return "x11-" + Escaped(place.x11Display);
    }
    return "no-display";
}

sockaddr_un AddressOf(const std::filesystem::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    return address;
}

InstanceClaim Unguarded(std::string error) {
    return {InstanceClaim::Kind::Unguarded, {}, {}, std::move(error)};
}

std::string Failed(const std::string& what, const std::filesystem::path& path) {
    const int error = errno;
    return what + " " + path.string() + ": " + ErrnoText(error);
}

struct PrivateFolder {
    UniqueFd fd;
    std::string error;
};

// The folder of the user's sockets, made if need be; refused when anyone else owns it.
PrivateFolder OpenPrivateFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) {
        return {{}, Failed("cannot create", folder)};
    }
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
        return {{}, Failed("cannot open", folder)};
    }
    if (info.st_uid != ::geteuid()) {
        return {{}, folder.string() + " belongs to another user"};
    }
    if ((info.st_mode & 0777) != kPrivateFolderMode &&
        ::fchmod(fd.get(), kPrivateFolderMode) != 0) {
        return {{}, Failed("cannot make private", folder)};
    }
    return {std::move(fd), {}};
}

// Waits for the lock, which closing the folder or dying drops.
bool Lock(const UniqueFd& folder) {
    while (::flock(folder.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// Whether a lunavel listens at the socket and took the request. One that is quitting closes
// without an answer: it is about to be gone, so this start takes its place.
bool AskToComeForward(const std::filesystem::path& socket) {
    const UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_un address = AddressOf(socket);
    if (!fd.valid() ||
        ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return false;
    }
    pollfd answer{fd.get(), POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&answer, 1, kAnswerTimeoutMs);
    } while (ready < 0 && errno == EINTR);
    // Still silent: it lives but is busy, and comes forward once it gets to the request.
    if (ready == 0) {
        return true;
    }
    char received = 0;
    return ::recv(fd.get(), &received, 1, 0) == 1;
}

// What is at the path is a socket that no lunavel listens on any more, if anything.
InstanceClaim ListenAt(const std::filesystem::path& socket) {
    if (::unlink(socket.c_str()) != 0 && errno != ENOENT) {
        return Unguarded(Failed("cannot remove", socket));
    }
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const sockaddr_un address = AddressOf(socket);
    if (!fd.valid() ||
        ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.get(), SOMAXCONN) != 0) {
        return Unguarded(Failed("cannot listen on", socket));
    }
    return {InstanceClaim::Kind::First, std::move(fd), socket, {}};
}

bool FromThisUser(int connection) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
}

} // namespace

SessionPlace SessionPlace::Current() {
    return {::geteuid(), Environment("XDG_RUNTIME_DIR"), Environment("TMPDIR"),
            Environment("WAYLAND_DISPLAY"), Environment("DISPLAY")};
}

std::optional<std::filesystem::path> InstanceSocketPath(const SessionPlace& place) {
    auto socket = BaseFolder(place) / ("lunavel-" + std::to_string(place.uid)) / SessionName(place);
    if (socket.native().size() >= sizeof sockaddr_un{}.sun_path) {
        return std::nullopt;
    }
    return socket;
}

InstanceClaim ClaimSession(const std::optional<std::filesystem::path>& socket) {
    if (!socket) {
        return Unguarded("the path of the session's socket is too long");
    }
    PrivateFolder folder = OpenPrivateFolder(socket->parent_path());
    if (!folder.fd.valid()) {
        return Unguarded(folder.error);
    }
    if (!Lock(folder.fd)) {
        return Unguarded(Failed("cannot lock", socket->parent_path()));
    }
    if (AskToComeForward(*socket)) {
        return {InstanceClaim::Kind::Forwarded, {}, *socket, {}};
    }
    return ListenAt(*socket);
}

InstanceServer::InstanceServer(InstanceClaim claim, std::function<void()> comeForward)
    : listening_(std::move(claim.listening)), socket_(std::move(claim.socket)),
      comeForward_(std::move(comeForward)) {
    if (!listening_.valid()) {
        return;
    }
    // Taken while it is certainly ours: no start replaces a socket that is listened on.
    struct stat info {};
    if (::stat(socket_.c_str(), &info) == 0) {
        device_ = info.st_dev;
        inode_ = info.st_ino;
    }
    notifier_ = new QSocketNotifier(listening_.get(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &InstanceServer::AnswerStarts);
}

InstanceServer::~InstanceServer() {
    if (!listening_.valid()) {
        return;
    }
    delete notifier_;
    // Closed first, so that a start waiting for an answer takes over at once.
    listening_.reset();
    RemoveSocketIfOurs();
}

void InstanceServer::AnswerStarts() {
    while (true) {
        const UniqueFd start(
            ::accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!start.valid()) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (!FromThisUser(start.get())) {
            continue;
        }
        comeForward_();
        ::send(start.get(), &kAnswer, 1, MSG_NOSIGNAL);
    }
}

// Under the folder's lock, as a start looks and listens under it.
void InstanceServer::RemoveSocketIfOurs() {
    const UniqueFd folder(
        ::open(socket_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (folder.valid() && Lock(folder) && ::stat(socket_.c_str(), &info) == 0 &&
        info.st_dev == device_ && info.st_ino == inode_) {
        ::unlink(socket_.c_str());
    }
}

} // namespace lunavel
