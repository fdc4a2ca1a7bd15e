// SPDX-License-Identifier: GPL-3.0-or-later
#include "child_reaper.h"

#include <QSocketNotifier>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lunavel {
namespace {

// A pidfd becomes readable when its process ends.
class ProcessEnd : public QSocketNotifier {
public:
    ProcessEnd(pid_t program, int pidfd, QObject* parent)
        : QSocketNotifier(pidfd, QSocketNotifier::Read, parent), program_(program) {
        connect(this, &QSocketNotifier::activated, this, &ProcessEnd::reap);
    }
    ~ProcessEnd() override { ::close(static_cast<int>(socket())); }
    ProcessEnd(const ProcessEnd&) = delete;
    ProcessEnd& operator=(const ProcessEnd&) = delete;

private:
    void reap() {
        ::waitpid(program_, nullptr, WNOHANG);
        setEnabled(false);
        deleteLater();
    }

    pid_t program_;
};

} // namespace

void ChildReaper::reapWhenEnded(pid_t program) {
    // Through syscall(): this glibc's <sys/pidfd.h> lacks C linkage for C++.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, program, 0));
    if (pidfd < 0) {
        // No pidfd (a kernel before 5.3): the program is reaped now if it has already ended.
        ::waitpid(program, nullptr, WNOHANG);
        return;
    }
    new ProcessEnd(program, pidfd, this);
}

} // namespace lunavel
