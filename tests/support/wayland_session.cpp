// SPDX-License-Identifier: GPL-3.0-or-later
#include "wayland_session.h"

#include "file_io.h"
#include "system_services.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lunavel::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kUserName = "lunavel-test";
// KWin and mutter are told this socket name; sway takes the first free one.
constexpr const char* kSocketName = "wayland-lnv";
// A compositor under a loaded machine may take a while to start.
constexpr auto kStartDeadline = 40s;
// Each round of stopping the session's processes waits this long for them to end.
constexpr auto kStopGrace = 3s;

bool MakeUser(std::string& whyNot) {
    const auto made =
        RunProgram({"/usr/sbin/useradd", "--system", "--user-group", "--no-create-home",
                    "--home-dir", "/nonexistent", "--shell", "/usr/sbin/nologin", kUserName});
    // Another test program may make the user at the same moment, and this useradd then fails on
    // the name or on the lock of the user files while the other one finishes.
    if (made.status == 0 || WaitUntil([] { return ::getpwnam(kUserName) != nullptr; }, 5s)) {
        return true;
    }
    whyNot = "no user other than root to run the compositor as: useradd: " + made.err;
    return false;
}

// The user the compositors run as: this one unless it is root, else the tests' own system user.
std::optional<std::pair<uid_t, gid_t>> SessionUser(std::string& whyNot) {
    if (::geteuid() != 0) {
        return std::pair{::geteuid(), ::getegid()};
    }
    if (::getpwnam(kUserName) == nullptr && !MakeUser(whyNot)) {
        return std::nullopt;
    }
    const passwd* user = ::getpwnam(kUserName);
    if (user == nullptr) {
        whyNot = std::string("the user ") + kUserName + " cannot be read back";
        return std::nullopt;
    }
    return std::pair{user->pw_uid, user->pw_gid};
}

std::optional<std::string> Installed(const std::vector<std::string>& programs) {
    for (const auto& program : programs) {
        if (::access(program.c_str(), X_OK) != 0) {
            return program;
        }
    }
    return std::nullopt;
}

// The value of NAME=value in the lines that printenv wrote.
std::string Variable(const std::string& printed, const std::string& name) {
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(name + "=")) {
            return line.substr(name.size() + 1);
        }
    }
    return {};
}

std::string Tail(const std::string& text) {
    return text.size() > 600 ? text.substr(text.size() - 600) : text;
}

bool HoldsEntry(const std::filesystem::path& environ, const std::string& entry) {
    const auto text = ReadFile(environ);
    std::size_t start = 0;
    for (std::size_t end = 0; (end = text.find('\0', start)) != std::string::npos;
         start = end + 1) {
        if (text.compare(start, end - start, entry) == 0) {
            return true;
        }
    }
    return false;
}

// The folder on the way to `path` that the user may not enter, by its mode, for the message.
std::filesystem::path ClosedFolder(const std::filesystem::path& path, uid_t uid, gid_t gid) {
    std::filesystem::path folder;
    for (const auto& part : path.parent_path()) {
        folder /= part;
        struct stat status {};
        if (::stat(folder.c_str(), &status) != 0) {
            return folder;
        }
        const auto bit = status.st_uid == uid ? S_IXUSR : status.st_gid == gid ? S_IXGRP : S_IXOTH;
        if ((status.st_mode & bit) == 0) {
            return folder;
        }
    }
    return path;
}

// X servers put their sockets there and need it made by root, as the system makes it at boot
// and as an X server run as root does: a compositor's Xwayland, run as the test user, cannot.
std::optional<std::string> X11SocketFolderMissing() {
    constexpr const char* kFolder = "/tmp/.X11-unix";
    if (std::filesystem::is_directory(kFolder)) {
        return std::nullopt;
    }
    if (::geteuid() == 0 && ::mkdir(kFolder, 01777) == 0 && ::chmod(kFolder, 01777) == 0) {
        return std::nullopt;
    }
    return std::string(kFolder) + " is missing and cannot be made here (root makes it, mode 1777)";
}

} // namespace

WaylandSession::WaylandSession(Compositor compositor, const TempHome& home) : home_(home) {
    const auto user = SessionUser(unavailable_);
    if (!user) {
        return;
    }
    uid_ = user->first;
    gid_ = user->second;
    start(compositor);
}

WaylandSession::~WaylandSession() {
    // Everything the session's user runs in this runtime folder: the compositor, the launched
    // programs, the hider. Other tests' sessions use other folders.
    for (int round = 0; round < 2; ++round) {
        for (const pid_t pid : sessionProcesses()) {
            ::kill(pid, round == 0 ? SIGTERM : SIGKILL);
        }
        if (compositor_ > 0) {
            ::kill(-compositor_, round == 0 ? SIGTERM : SIGKILL);
        }
        if (WaitUntil([this] { return sessionProcesses().empty(); }, kStopGrace)) {
            break;
        }
    }
    if (compositor_ > 0) {
        WaitForExitWithin(compositor_, kStopGrace);
    }
    removeX11Leftovers();
}

void WaylandSession::removeX11Leftovers() const {
    // A killed Xwayland leaves its lock and socket, which would hold its display number.
    if (!x11Display_.starts_with(':')) {
        return;
    }
    const auto number = x11Display_.substr(1);
    const auto lock = "/tmp/.X" + number + "-lock";
    struct stat status {};
    // The lock names the server that holds the number: another session's may hold it by now.
    const long holder = std::atol(ReadFile(lock).c_str());
    if (::lstat(lock.c_str(), &status) != 0 || status.st_uid != uid_ || holder <= 0 ||
        ::kill(static_cast<pid_t>(holder), 0) == 0 || errno != ESRCH) {
        return;
    }
    ::unlink(("/tmp/.X11-unix/X" + number).c_str());
    ::unlink(lock.c_str());
}

void WaylandSession::Grant(const TempHome& home, const std::filesystem::path& program) {
    WriteFile(home.home() / ".local/share/applications" /
                  (program.filename().string() + ".desktop"),
              "[Desktop Entry]\nType=Application\nName=" + program.filename().string() +
                  "\nNoDisplay=true\nExec=" + program.string() +
                  "\nX-KDE-Wayland-Interfaces=org_kde_plasma_window_management\n");
}

bool WaylandSession::start(Compositor compositor) {
    const auto command = compositorCommand(compositor);
    if (const auto missing = Installed({command.front(), "/usr/bin/weston-terminal"})) {
        unavailable_ = *missing + " is not installed (scripts/setup --tests installs it)";
        return false;
    }
    if (const auto missing = X11SocketFolderMissing()) {
        unavailable_ = *missing;
        return false;
    }
    prepareHome(compositor);
    if (compositor == Compositor::KWin) {
        // KWin reads the grants from the index of desktop entries, made before it starts.
        const auto index = run({"/usr/bin/kbuildsycoca5", "--noincremental"});
        if (index.status != 0) {
            unavailable_ = "kbuildsycoca5 failed: " + Tail(index.err);
            return false;
        }
    }
    compositor_ = spawn(command, home_.root() / "compositor.out", home_.root() / "compositor.err");
    return compositor_ > 0 && waitForDisplays();
}

std::vector<std::string> WaylandSession::compositorCommand(Compositor compositor) const {
    // Each compositor starts printenv once it runs: its Xwayland's DISPLAY and XAUTHORITY.
    switch (compositor) {
    case Compositor::KWin:
        // The package's KWin carries a file capability that a test user may not take; a copy has
        // none, and keeps its name so that it finds its platform plugins.
        return {"/usr/bin/dbus-run-session",
                "--",
                (home_.root() / "kwin/kwin_wayland").string(),
                "--virtual",
                "--xwayland",
                "--socket",
                kSocketName,
                "/usr/bin/printenv"};
    case Compositor::Sway:
        return {"/usr/bin/sway", "--config", (home_.root() / "sway.conf").string()};
    case Compositor::Mutter:
        // mutter ends with its command, which therefore stays.
        return {"/usr/bin/dbus-run-session",
                "--",
                "/usr/bin/mutter",
                "--wayland",
                "--headless",
                "--virtual-monitor",
                "1024x768",
                "--wayland-display",
                kSocketName,
                "--",
                "/bin/sh",
                "-c",
                "printenv && exec sleep 1d"};
    }
    return {};
}

void WaylandSession::prepareHome(Compositor compositor) {
    if (compositor == Compositor::KWin && std::filesystem::exists("/usr/bin/kwin_wayland")) {
        std::filesystem::create_directories(home_.root() / "kwin");
        std::filesystem::copy_file("/usr/bin/kwin_wayland", home_.root() / "kwin/kwin_wayland",
                                   std::filesystem::copy_options::overwrite_existing);
        // KDE Frameworks 6 index only the desktop entries of the folders that an applications
        // menu names, and KWin 6 finds there the entries that grant. A Plasma session has its
        // own menu (by XDG_MENU_PREFIX); the test's home gets one of the usual folders.
        WriteFile(home_.configHome() / "menus" / "applications.menu",
                  "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                  " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
                  "<Menu><Name>Applications</Name><DefaultAppDirs/><Include><All/></Include>"
                  "</Menu>\n");
    }
    // sway starts its Xwayland at the first X11 client, and printenv once it runs.
    WriteFile(home_.root() / "sway.conf",
              "xwayland enable\noutput HEADLESS-1 resolution 1024x768\nexec /usr/bin/printenv\n");
    std::filesystem::create_directories(home_.home());
    handOver();
}

void WaylandSession::handOver() const {
    // The test writes the files as root; the session's user reads and writes them.
    std::error_code ignored;
    ::lchown(home_.root().c_str(), uid_, gid_);
    for (std::filesystem::recursive_directory_iterator entry(home_.root(), ignored), end;
         entry != end; entry.increment(ignored)) {
        ::lchown(entry->path().c_str(), uid_, gid_);
    }
}

bool WaylandSession::waitForDisplays() {
    const auto out = home_.root() / "compositor.out";
    const bool started = WaitUntil(
        [&] {
            if (::waitpid(compositor_, nullptr, WNOHANG) == compositor_) {
                compositor_ = -1;
                return true;
            }
            std::error_code ignored;
            for (const auto& entry :
                 std::filesystem::directory_iterator(home_.runtime(), ignored)) {
                const auto name = entry.path().filename().string();
                if (name.starts_with("wayland-") && !name.ends_with(".lock")) {
                    waylandDisplay_ = name;
                }
            }
            x11Display_ = Variable(ReadFile(out), "DISPLAY");
            return !waylandDisplay_.empty() && !x11Display_.empty();
        },
        kStartDeadline);
    if (!started || compositor_ < 0) {
        unavailable_ =
            "the compositor did not start: " + Tail(ReadFile(home_.root() / "compositor.err"));
        return false;
    }
    xauthority_ = Variable(ReadFile(out), "XAUTHORITY");
    return true;
}

std::vector<std::string> WaylandSession::environment() const {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        // The compositors' own data and settings (GSettings schemas, the menu by which KDE finds
        // the desktop entries that grant) are the system's.
        if (variable.starts_with("XDG_DATA_DIRS=")) {
            variables.push_back(std::string(variable) + ":/usr/local/share:/usr/share");
        } else if (variable.starts_with("XDG_CONFIG_DIRS=")) {
            variables.push_back(std::string(variable) + ":/etc/xdg");
        } else if (!variable.starts_with("DISPLAY=") && !variable.starts_with("WAYLAND_DISPLAY=") &&
                   !variable.starts_with("XAUTHORITY=") &&
                   !variable.starts_with("DBUS_SESSION_BUS_ADDRESS=")) {
            variables.emplace_back(variable);
        }
    }
    variables.insert(variables.end(),
                     {"WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1",
                      "NO_AT_BRIDGE=1", "DBUS_SESSION_BUS_ADDRESS=disabled:"});
    if (!waylandDisplay_.empty()) {
        variables.push_back("WAYLAND_DISPLAY=" + waylandDisplay_);
    }
    if (!x11Display_.empty()) {
        variables.push_back("DISPLAY=" + x11Display_);
    }
    if (!xauthority_.empty()) {
        variables.push_back("XAUTHORITY=" + xauthority_);
    }
    return variables;
}

pid_t WaylandSession::spawn(const std::vector<std::string>& argv, const std::filesystem::path& out,
                            const std::filesystem::path& err) const {
    // Everything the child needs is made before the fork.
    auto variables = environment();
    std::vector<char*> arguments;
    for (const auto& word : argv) {
        arguments.push_back(const_cast<char*>(word.c_str()));
    }
    arguments.push_back(nullptr);
    std::vector<char*> environment;
    for (auto& variable : variables) {
        environment.push_back(variable.data());
    }
    environment.push_back(nullptr);
    const UniqueFd outFd(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    const UniqueFd errFd(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    const UniqueFd nullFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const auto home = home_.home().string();
    const pid_t child = ::fork();
    if (child != 0) {
        return child;
    }
    // A process group of its own, which the end of the test ends whole.
    if (::setsid() < 0 || ::dup2(nullFd.get(), STDIN_FILENO) < 0 ||
        ::dup2(outFd.get(), STDOUT_FILENO) < 0 || ::dup2(errFd.get(), STDERR_FILENO) < 0 ||
        (::geteuid() == 0 &&
         (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0)) ||
        ::chdir(home.c_str()) != 0) {
        ::_exit(127);
    }
    ::execve(arguments.front(), arguments.data(), environment.data());
    ::_exit(127);
}

std::optional<std::string> WaylandSession::unreachable(const std::filesystem::path& program) const {
    const pid_t child = ::fork();
    if (child == 0) {
        const bool may = (::geteuid() != 0 || (::setgroups(0, nullptr) == 0 &&
                                               ::setgid(gid_) == 0 && ::setuid(uid_) == 0)) &&
                         ::access(program.c_str(), X_OK) == 0;
        ::_exit(may ? 0 : 1);
    }
    if (child < 0 || WaitForExit(child) == 0) {
        return std::nullopt;
    }
    const passwd* user = ::getpwuid(uid_);
    const std::string name = user != nullptr ? user->pw_name : std::to_string(uid_);
    return name + ", the user this session runs as, cannot run " + program.string() + ": " +
           ClosedFolder(program, uid_, gid_).string() +
           " is closed to it. Put the source tree or its build folder where other users may "
           "enter (not under /root, which is mode 0700).";
}

ProgramOutput WaylandSession::run(const std::vector<std::string>& argv) const {
    if (const auto why = unreachable(argv.front())) {
        ADD_FAILURE() << *why;
        return {127, {}, *why + "\n"};
    }
    handOver();
    const auto out = home_.root() / "run.out";
    const auto err = home_.root() / "run.err";
    const pid_t child = spawn(argv, out, err);
    if (child < 0) {
        return {-1, {}, "cannot fork to run " + argv.front() + "\n"};
    }
    return FinishProgram(child, argv.front(), out, err);
}

std::vector<pid_t> WaylandSession::processesNamed(const std::string& name) const {
    auto named = sessionProcesses();
    std::erase_if(named, [&name](pid_t pid) {
        return ReadFile("/proc/" + std::to_string(pid) + "/comm") != name + "\n";
    });
    return named;
}

std::vector<pid_t> WaylandSession::sessionProcesses() const {
    std::vector<pid_t> found;
    const std::string entry = "XDG_RUNTIME_DIR=" + home_.runtime().string();
    std::error_code ignored;
    for (const auto& process : std::filesystem::directory_iterator("/proc", ignored)) {
        const auto name = process.path().filename().string();
        struct stat owner {};
        if (name.find_first_not_of("0123456789") != std::string::npos ||
            ::stat(process.path().c_str(), &owner) != 0 || owner.st_uid != uid_ ||
            std::stoi(name) == ::getpid()) {
            continue;
        }
        if (HoldsEntry(process.path() / "environ", entry)) {
            found.push_back(std::stoi(name));
        }
    }
    return found;
}

} // namespace lunavel::test
