// SPDX-License-Identifier: GPL-3.0-or-later
#include "wayland_session.h"

#include "file_io.h"
#include "gsettings.h"
#include "system_services.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
// The tests' own GNOME Shell extension, which tells the X display and shows the windows: a folder
// of its two forms, each named by its UUID; the shell loads the one that its version lists.
constexpr const char* kEyes = LUNAVEL_GNOME_TEST_EYES;

std::vector<std::filesystem::path> EyesForms() {
    std::vector<std::filesystem::path> forms;
    for (const auto& entry : std::filesystem::directory_iterator(kEyes)) {
        forms.push_back(entry.path());
    }
    return forms;
}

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

// In a child about to exec: says on its standard error, which the test shows, what failed.
bool ChildFailed(const char* what) {
    [[maybe_unused]] auto written = ::write(STDERR_FILENO, what, std::strlen(what));
    written = ::write(STDERR_FILENO, "\n", 1);
    return false;
}

// Mount and network namespaces of the session's own, in a child that runs as root still: its
// own folder of X sockets and its own abstract sockets, so that mutter's Xwayland cannot take a
// display that another server holds; an empty /run/systemd, without which the shell asks a
// logind that is not there and ends, and in it the folder where the test reads the journal.
bool IsolateSession(const char* journal) {
    if (::unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) {
        return ChildFailed("unshare(CLONE_NEWNS | CLONE_NEWNET) failed");
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return ChildFailed("cannot make the mounts private to the session");
    }
    if (::mount("tmpfs", "/tmp/.X11-unix", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0) {
        return ChildFailed("cannot mount a tmpfs on /tmp/.X11-unix");
    }
    if (::mount("tmpfs", "/run/systemd", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0) {
        return ChildFailed("cannot mount a tmpfs on /run/systemd");
    }
    if (::mkdir("/run/systemd/journal", 0755) != 0 ||
        ::mount(journal, "/run/systemd/journal", nullptr, MS_BIND, nullptr) != 0) {
        return ChildFailed("cannot bind the test's journal folder to /run/systemd/journal");
    }
    return true;
}

bool EnterNamespaces(int mount, int network) {
    return (::setns(mount, CLONE_NEWNS) == 0 && ::setns(network, CLONE_NEWNET) == 0) ||
           ChildFailed("cannot enter the session's namespaces");
}

// A datagram socket at `path` that anyone may write to, read without blocking.
UniqueFd JournalSocket(const std::filesystem::path& path) {
    UniqueFd fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (!fd.valid() ||
        ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), 0666) != 0) {
        return {};
    }
    return fd;
}

} // namespace

WaylandSession::WaylandSession(Compositor compositor, const TempHome& home, GnomeShellSetup gnome)
    : home_(home), compositorKind_(compositor), gnome_(std::move(gnome)) {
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
    for (const pid_t child : {compositor_, systemBus_}) {
        if (child > 0) {
            WaitForExitWithin(child, kStopGrace);
        }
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
    std::vector<std::string> programs{command.front(), "/usr/bin/weston-terminal"};
    if (compositor == Compositor::GnomeShell) {
        programs.insert(programs.end(),
                        {"/usr/bin/gnome-shell", "/usr/bin/gsettings", "/usr/bin/dbus-daemon"});
    }
    if (const auto missing = Installed(programs)) {
        unavailable_ = *missing + " is not installed (scripts/setup --tests installs it)";
        return false;
    }
    if (compositor == Compositor::GnomeShell && ::geteuid() != 0) {
        unavailable_ = "GNOME Shell runs in mount and network namespaces of its own, which only "
                       "root makes here";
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
    if (compositor == Compositor::GnomeShell && !startGnomeShellServices()) {
        return false;
    }
    compositor_ =
        spawn(command, home_.root() / "compositor.out", home_.root() / "compositor.err",
              compositor == Compositor::GnomeShell ? Placement::OwnNamespaces : Placement::Here);
    if (compositor_ <= 0 || !waitForDisplays(compositor)) {
        return false;
    }
    if (compositor == Compositor::GnomeShell) {
        const auto ns = "/proc/" + std::to_string(compositor_) + "/ns/";
        mountNamespace_ = UniqueFd(::open((ns + "mnt").c_str(), O_RDONLY | O_CLOEXEC));
        networkNamespace_ = UniqueFd(::open((ns + "net").c_str(), O_RDONLY | O_CLOEXEC));
        if (!mountNamespace_.valid() || !networkNamespace_.valid()) {
            unavailable_ = "the session's namespaces cannot be opened";
            return false;
        }
    }
    return true;
}

bool WaylandSession::startGnomeShellServices() {
    journal_ = JournalSocket(home_.root() / "journal" / "socket");
    if (!journal_.valid()) {
        unavailable_ = "cannot make the journal's socket in the test's folder";
        return false;
    }
    // The shell ends when it finds no system bus at all; nothing need answer on it.
    const auto socket = home_.root() / "system-bus";
    systemBus_ = spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                        "--address=unix:path=" + socket.string()},
                       home_.root() / "system-bus.out", home_.root() / "system-bus.err");
    if (systemBus_ <= 0 || !WaitUntil([&] { return std::filesystem::exists(socket); })) {
        unavailable_ = "the stand-in system bus did not start: " +
                       Tail(ReadFile(home_.root() / "system-bus.err"));
        return false;
    }
    return true;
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
    case Compositor::GnomeShell: {
        // The settings go through the session's dconf, before the shell reads them. The tests'
        // extension says where the X display is, once the shell has loaded its extensions.
        auto enabled = gnome_.enabled;
        for (const auto& form : EyesForms()) {
            enabled.emplace_back(form.filename());
        }
        return {"/usr/bin/dbus-run-session",
                "--",
                "/bin/sh",
                "-c",
                "echo \"DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS\" && "
                "gsettings set org.gnome.shell disable-user-extensions false && "
                "gsettings set org.gnome.shell enabled-extensions \"$1\" && "
                "exec gnome-shell --headless --wayland --wayland-display \"$2\" "
                "--virtual-monitor 1280x800",
                "sh",
                FormatStringList(enabled),
                kSocketName};
    }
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
    if (compositor == Compositor::GnomeShell) {
        std::filesystem::create_directories(home_.root() / "journal");
        std::filesystem::create_directories(gnomeExtensions());
        auto extensions = gnome_.extensions;
        std::ranges::copy(EyesForms(), std::back_inserter(extensions));
        for (const auto& extension : extensions) {
            std::filesystem::copy(extension, gnomeExtensions() / extension.filename(),
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
        }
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

bool WaylandSession::waitForDisplays(Compositor compositor) {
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
    if (compositor == Compositor::GnomeShell) {
        sessionBus_ = Variable(ReadFile(out), "DBUS_SESSION_BUS_ADDRESS");
    }
    return true;
}

std::filesystem::path WaylandSession::gnomeExtensions() const {
    return home_.home() / ".local/share/gnome-shell/extensions";
}

std::vector<std::string> WaylandSession::journal() const {
    std::vector<std::string> entries;
    char buffer[16384];
    for (ssize_t got = 0; journal_.valid() && (got = ::recv(journal_.get(), buffer, sizeof buffer,
                                                            MSG_DONTWAIT)) >= 0;) {
        entries.emplace_back(buffer, static_cast<std::size_t>(got));
    }
    return entries;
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
    variables.insert(variables.end(), {"WLR_BACKENDS=headless", "WLR_RENDERER=pixman",
                                       "WLR_LIBINPUT_NO_DEVICES=1", "NO_AT_BRIDGE=1"});
    // GNOME Shell's session bus, once it runs; no bus elsewhere.
    variables.push_back("DBUS_SESSION_BUS_ADDRESS=" +
                        (sessionBus_.empty() ? std::string("disabled:") : sessionBus_));
    if (compositorKind_ == Compositor::GnomeShell) {
        variables.push_back("DBUS_SYSTEM_BUS_ADDRESS=unix:path=" +
                            (home_.root() / "system-bus").string());
    }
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
                            const std::filesystem::path& err, Placement placement) const {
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
    const auto journal = (home_.root() / "journal").string();
    const pid_t child = ::fork();
    if (child != 0) {
        return child;
    }
    // A process group of its own, which the end of the test ends whole.
    if (::setsid() < 0 || ::dup2(nullFd.get(), STDIN_FILENO) < 0 ||
        ::dup2(outFd.get(), STDOUT_FILENO) < 0 || ::dup2(errFd.get(), STDERR_FILENO) < 0 ||
        (placement == Placement::OwnNamespaces && !IsolateSession(journal.c_str())) ||
        (placement == Placement::SessionNamespaces &&
         !EnterNamespaces(mountNamespace_.get(), networkNamespace_.get())) ||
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
    const pid_t child = spawn(
        argv, out, err, mountNamespace_.valid() ? Placement::SessionNamespaces : Placement::Here);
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
