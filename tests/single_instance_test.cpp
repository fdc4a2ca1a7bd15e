// SPDX-License-Identifier: GPL-3.0-or-later
// The socket through which a later start of lunavel reaches the one already running in the session.
#include "single_instance.h"
#include "support/fixtures.h"

#include <QTest>
#include <cerrno>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lunavel {
namespace {

using test::TempHome;

// Tests where the instance socket lies and whom the server behind it answers. The path test is a
// plain table, while the server tests use real sockets and folders and skip themselves unless run
// as root. AskAs forks a child that takes on a user ID, connects and hands its finding back as an
// exit code, while the parent keeps the event loop turning so that the server can respond. kNobody
// stands for a user other than the one running the server.
constexpr uid_t kNobody = 65534;

TEST(InstanceSocket, OneForEachUserAndDisplay) {
    // 91 characters here, 13 for "/lunavel-1000" and 7 for "/x11-:0" make 111, more than the 107
    // that fit in a Linux socket address beside the closing null.
    const std::string tooLong = "/" + std::string(90, 'r');
    const struct {
        const char* what;
        SessionPlace place;
        std::optional<std::string> socket;
    } cases[] = {
        {"X11",
         {1000, "/run/user/1000", "/var/tmp", "", ":0"},
         "/run/user/1000/lunavel-1000/x11-:0"},
        {"another display",
         {1000, "/run/user/1000", "", "", ":1"},
         "/run/user/1000/lunavel-1000/x11-:1"},
        {"Wayland, with Xwayland beside it",
         {1000, "/run/user/1000", "", "wayland-0", ":0"},
         "/run/user/1000/lunavel-1000/wayland-wayland-0"},
        {"a Wayland display named by its path",
         {1000, "/run/user/1000", "", "/run/user/1000/wayland-1", ""},
         "/run/user/1000/lunavel-1000/wayland-%2Frun%2Fuser%2F1000%2Fwayland-1"},
        {"no runtime folder", {1001, "", "/var/tmp", "", ":0"}, "/var/tmp/lunavel-1001/x11-:0"},
        {"relative folders", {1001, "run", "tmp", "", ":0"}, "/tmp/lunavel-1001/x11-:0"},
        {"no display", {0, "/run/user/0", "", "", ""}, "/run/user/0/lunavel-0/no-display"},
        {"too long for a socket", {1000, tooLong, "", "", ":0"}, std::nullopt},
    };
    // The rows also fix the precedence: Wayland before X11, the runtime folder before the
    // temporary one, and "/tmp" when both are relative. Slashes in a display name become %2F so
    // that it stays a single file name.
    for (const auto& c : cases) {
        const auto socket = InstanceSocketPath(c.place);
        EXPECT_EQ(socket ? std::optional(socket->string()) : std::nullopt, c.socket) << c.what;
    }
}

// In a child process: connects to the socket as that user and tells what came back.
enum Reply : int { Answered = 0, ClosedSilently = 1, NotReached = 2, NoReply = 3 };

Reply AskAs(uid_t user, const std::filesystem::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the last byte is left alone, so the path is always
    // null-terminated.
    socket.native().copy(address.sun_path, sizeof address.sun_path - 1);
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, because a process that has given up root may no longer change it.
        if (::setgid(user) != 0 || ::setuid(user) != 0) {
            ::_exit(NotReached);
        }
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::_exit(NotReached);
        }
        // A closed connection also wakes poll, so only a server that neither writes nor closes
        // runs into the five seconds. The recv below then tells a byte from a close.
        pollfd reply{fd, POLLIN, 0};
        if (::poll(&reply, 1, 5000) != 1) {
            ::_exit(NoReply);
        }
        char byte = 0;
        ::_exit(::recv(fd, &byte, 1, 0) == 1 ? Answered : ClosedSilently);
    }
    // The parent waits longer than the child's poll, so a silent server is normally reported by
    // the child itself.
    int status = 0;
    // The server answers from this process's event loop.
    if (!QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 10000)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return NoReply;
    }
    return WIFEXITED(status) ? static_cast<Reply>(WEXITSTATUS(status)) : NotReached;
}

// The folder keeps other users out; were it open, the running lunavel would still check who
// connects, and neither come forward for another user nor answer them.
TEST(InstanceServer, ComesForwardForTheSameUserOnly) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "connecting as another user needs root";
    }
    TempHome home;
    const auto socket = InstanceSocketPath({0, home.root().string(), "", "", ":99"});
    ASSERT_TRUE(socket);
    InstanceClaim claim = ClaimSession(socket);
    ASSERT_EQ(claim.kind, InstanceClaim::Kind::First) << claim.error;
    // Declared before the server, whose callback holds a reference to it, so that it outlives the
    // server.
    int cameForward = 0;
    InstanceServer server(std::move(claim), [&cameForward] { ++cameForward; });
    EXPECT_EQ(std::filesystem::status(socket->parent_path()).permissions(),
              std::filesystem::perms::owner_all);
    EXPECT_EQ(AskAs(kNobody, *socket), NotReached) << "the folder lets another user in";

    // Reaching a socket needs search permission on the folders above it, so both are opened;
    // connecting also needs write permission on the socket itself, given next.
    for (const auto& folder : {home.root(), socket->parent_path()}) {
        std::filesystem::permissions(folder, std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
    }
    std::filesystem::permissions(*socket, std::filesystem::perms::all);
    // With the permissions out of the way, the refusal can only come from the server's own check.
    EXPECT_EQ(AskAs(kNobody, *socket), ClosedSilently);
    EXPECT_EQ(cameForward, 0);

    // Also shows that the server still serves after turning a user away.
    EXPECT_EQ(AskAs(0, *socket), Answered);
    EXPECT_EQ(cameForward, 1);
}

TEST(InstanceServer, AFolderOfAnotherUserIsNotUsed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a folder to another user needs root";
    }
    TempHome home;
    const auto socket = InstanceSocketPath({0, home.root().string(), "", "", ":99"});
    ASSERT_TRUE(socket);
    // The folder must exist with its foreign owner before the claim, which would otherwise find
    // nothing to refuse.
    std::filesystem::create_directory(socket->parent_path());
    ASSERT_EQ(::chown(socket->parent_path().c_str(), kNobody, kNobody), 0);

    const InstanceClaim claim = ClaimSession(socket);

    EXPECT_EQ(claim.kind, InstanceClaim::Kind::Unguarded);
    EXPECT_NE(claim.error.find("another user"), std::string::npos) << claim.error;
    // No socket may appear in a folder that another user controls.
    EXPECT_FALSE(std::filesystem::exists(*socket));
}

} // namespace
} // namespace lunavel
