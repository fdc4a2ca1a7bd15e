// SPDX-License-Identifier: GPL-3.0-or-later
#include "user_manager.h"

#include "system_services.h"

#include <atomic>
#include <cerrno>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace lunavel::test {
namespace {

// Runs a systemd user manager for one test and clears up after it. Start makes a cgroup in each
// hierarchy, launches the manager through unshare and a shell that moves itself into those
// cgroups, and waits until default.target is active. The cgroup paths it stores are what Adopt and
// Stop work on, so Adopt has an effect only after Start. Stop ends the manager first, then kills
// whatever is left in the cgroups, because a cgroup can be removed only once it is empty.
constexpr const char* kSystemd = "/usr/lib/systemd/systemd";
constexpr const char* kUnshare = "/usr/bin/unshare";
constexpr const char* kSystemctl = "/usr/bin/systemctl";
constexpr const char* kBusSocketUnit = "/usr/lib/systemd/user/dbus.socket";

// Where cgroups are: the unified hierarchy alone, or the hybrid one's name=systemd and unified.
std::vector<std::filesystem::path> CgroupHierarchies() {
    const std::filesystem::path root = "/sys/fs/cgroup";
    // This file stands at the root only where the unified hierarchy is mounted there. On a hybrid
    // system both names below can match, and every caller then handles two groups.
    if (std::filesystem::exists(root / "cgroup.controllers")) {
        return {root};
    }
    std::vector<std::filesystem::path> hierarchies;
    for (const char* name : {"systemd", "unified"}) {
        if (std::filesystem::exists(root / name / "cgroup.procs")) {
            hierarchies.push_back(root / name);
        }
    }
    return hierarchies;
}

// Every process in the cgroup and below it.
std::vector<pid_t> ProcessesIn(const std::filesystem::path& group) {
    std::vector<pid_t> processes;
    std::error_code ignored;
    auto read = [&processes](const std::filesystem::path& folder) {
        // cgroup.procs lists only the processes directly in its own folder, hence the walk through
        // the folders below.
        std::istringstream pids(ReadFile(folder / "cgroup.procs"));
        for (pid_t pid = 0; pids >> pid;) {
            processes.push_back(pid);
        }
    };
    read(group);
    // With the error code, a group that cannot be opened yields no entries instead of an
    // exception.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(group, ignored)) {
        if (entry.is_directory(ignored)) {
            read(entry.path());
        }
    }
    return processes;
}

// Removes the cgroup and those below it, deepest first, once their processes are gone.
void RemoveGroup(const std::filesystem::path& group) {
    std::vector<std::filesystem::path> folders;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(group, ignored)) {
        if (entry.is_directory(ignored)) {
            folders.push_back(entry.path());
        }
    }
    folders.push_back(group);
    // A folder's path is always longer than its parent's, so sorting by length puts children
    // first: "/a/b" (4) before "/a" (2).
    std::ranges::sort(folders, [](const auto& a, const auto& b) {
        return a.string().size() > b.string().size();
    });
    for (const auto& folder : folders) {
        // rmdir fails while a killed process has yet to leave the cgroup, so it is tried again for
        // up to 5 seconds. A folder that is already gone counts as removed. The kernel's control
        // files inside need no deleting.
        WaitUntil([&folder] { return ::rmdir(folder.c_str()) == 0 || errno == ENOENT; },
                  std::chrono::seconds(5));
    }
}

std::string UniqueGroupName() {
    static std::atomic<int> count{0};
    // The PID keeps test programs that run at the same time apart, the counter the managers within
    // one program: "lunavel-test-4242-1", then "lunavel-test-4242-2".
    return "lunavel-test-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
}

} // namespace

std::optional<std::string> UserManager::Unavailable() {
    if (::geteuid() != 0) {
        return "only root can give a user manager a cgroup and a /run/systemd of its own";
    }
    for (const char* needed : {kSystemd, kUnshare, kSystemctl, kBusSocketUnit}) {
        if (!std::filesystem::exists(needed)) {
            return std::string(needed) + " is missing; scripts/setup --tests installs systemd and "
                                         "dbus-user-session";
        }
    }
    if (CgroupHierarchies().empty()) {
        return "no cgroup hierarchy that systemd can use is mounted";
    }
    // The manager's own /run/systemd is mounted there, in a namespace of its own.
    if (!std::filesystem::is_directory("/run/systemd")) {
        return "there is no /run/systemd: systemd is not this system's init (a container or a "
               "chroot), so no user manager can run";
    }
    return std::nullopt;
}

UserManager::UserManager(const TempHome& home) {
    Start(home);
}

UserManager::~UserManager() {
    Stop();
}

void UserManager::Start(const TempHome& home) {
    const auto name = UniqueGroupName();
    const auto leaf = "user@" + std::to_string(::getuid()) + ".service";
    managerGroup_ = leaf;
    // The word after the script becomes the shell's $0, the manager's path; the cgroup folders
    // appended below become the arguments that "for group" goes through. unshare and the shell
    // each exec the next program without forking, so the PID stays the same and manager_ names the
    // manager itself. Private propagation keeps the tmpfs out of the system's own mounts.
    std::vector<std::string> argv{
        kUnshare, "--mount", "--propagation", "private", "/bin/sh", "-c",
        // The manager takes the shell's place in the cgroups made for it.
        "set -e; mount -t tmpfs -o mode=0755 tmpfs /run/systemd; mkdir /run/systemd/system; "
        "for group; do echo $$ > \"$group/cgroup.procs\"; done; exec \"$0\" --user",
        kSystemd};
    for (const auto& hierarchy : CgroupHierarchies()) {
        groups_.push_back(hierarchy / name);
        std::filesystem::create_directories(hierarchy / name / leaf);
        argv.push_back((hierarchy / name / leaf).string());
    }
    manager_ = StartProgram(argv, home.root() / "manager.out", home.root() / "manager.err");
    // Only this manager's own socket says that it is up: systemctl would ask any manager that
    // answers on the session bus.
    const auto socket = home.runtime() / "systemd/private";
    int status = 0;
    bool ended = false;
    const bool ready = WaitUntil(
        [&] {
            if (::waitpid(manager_, &status, WNOHANG) == manager_) {
                ended = true;
                // The process is reaped here, so its PID may be reused and Stop must not signal
                // it. Returning true ends the wait early; "ended" tells this case from a manager
                // that is ready.
                manager_ = -1;
                return true;
            }
            // systemctl is not run until the socket exists.
            return std::filesystem::exists(socket) &&
                   Systemctl({"is-active", "default.target"}).out == "active\n";
        },
        std::chrono::seconds(30));
    if (!ready || ended) {
        failure_ = std::string(ended ? "the user manager ended as it started: "
                                     : "the user manager did not start: ") +
                   ReadFile(home.root() / "manager.err");
    }
}

void UserManager::Stop() {
    // The check matters: kill() with -1 would signal every process that this one may signal.
    if (manager_ > 0) {
        // A user manager ends on SIGTERM, stopping its units first.
        ::kill(manager_, SIGTERM);
        int status = 0;
        if (!WaitUntil([&] { return ::waitpid(manager_, &status, WNOHANG) == manager_; },
                       std::chrono::seconds(30))) {
            ::kill(manager_, SIGKILL);
            // Reaps the killed manager, so that no zombie is left behind.
            WaitForExit(manager_);
        }
    }
    for (const auto& group : groups_) {
        // These are programs that outlived the manager, and adopted processes that it did not
        // start.
        for (const pid_t left : ProcessesIn(group)) {
            ::kill(left, SIGKILL);
        }
        RemoveGroup(group);
    }
}

void UserManager::Adopt(pid_t process) const {
    for (const auto& group : groups_) {
        const auto adopted = group / managerGroup_ / "app.slice" / "lunavel-test-adopted";
        std::filesystem::create_directories(adopted);
        // Writing a PID to cgroup.procs moves the whole process, with all its threads.
        WriteFile(adopted / "cgroup.procs", std::to_string(process));
    }
}

ProgramOutput UserManager::Systemctl(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{kSystemctl, "--user", "--no-pager"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // No manager is named here: systemctl finds one through the environment of the test program.
    return RunProgram(argv);
}

std::string CgroupOf(pid_t process) {
    std::istringstream lines(ReadFile("/proc/" + std::to_string(process) + "/cgroup"));
    std::string found;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("0::")) {
            // Drops the "0::" prefix: "0::/user.slice" gives "/user.slice".
            return line.substr(3);
        }
        if (const auto at = line.find(":name=systemd:"); at != std::string::npos) {
            // The 14 skipped characters are ":name=systemd:", so "1:name=systemd:/init.scope"
            // gives "/init.scope". It is kept rather than returned, because a "0::" line further
            // down takes precedence. With neither line the result is empty.
            found = line.substr(at + 14);
        }
    }
    return found;
}

} // namespace lunavel::test
