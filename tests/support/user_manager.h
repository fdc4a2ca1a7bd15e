// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/fixtures.h"

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace lunavel::test {

// A systemd user manager of the test's own, as a desktop session has one: started in a mount
// namespace whose /run/systemd says that systemd runs, in a cgroup named as a user's manager's is
// (…/user@<uid>.service), with the HOME and XDG_RUNTIME_DIR of the TempHome, so that its session
// bus is the test's and the programs it starts are under a user manager. It reads the autostart
// entries through systemd's own generator as it starts. Stopped, with everything it started, when
// the object dies.
class UserManager {
public:
    // Why no manager can run here, or nothing.
    static std::optional<std::string> Unavailable();

    explicit UserManager(const TempHome& home);
    ~UserManager();
    UserManager(const UserManager&) = delete;
    UserManager& operator=(const UserManager&) = delete;

    // Empty once the manager is ready, else what went wrong.
    const std::string& failure() const { return failure_; }

    // Puts the process in a cgroup below the manager's, as a program that the manager started:
    // it then finds itself under a user manager.
    void Adopt(pid_t process) const;

    // systemctl --user with these arguments.
    static ProgramOutput Systemctl(const std::vector<std::string>& arguments);

private:
    void Start(const TempHome& home);
    void Stop();

    std::vector<std::filesystem::path> groups_; // the test's cgroup in each hierarchy
    std::string managerGroup_;                  // its user@<uid>.service below them
    pid_t manager_ = -1;
    std::string failure_;
};

// The cgroup path of a process as the user manager sees it: the controller-less line of
// /proc/PID/cgroup, else the name=systemd one.
std::string CgroupOf(pid_t process);

} // namespace lunavel::test
