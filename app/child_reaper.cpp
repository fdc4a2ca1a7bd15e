// SPDX-License-Identifier: GPL-3.0-or-later
#include "child_reaper.h"

#include <QSocketNotifier>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace lunavel {
namespace {

// Waits for the program without blocking and tells `ended` its wait status if it has ended.
void Reap(pid_t program, const ChildReaper::Ended& ended) {
    int status = 0;
    if (::waitpid(program, &status, WNOHANG) == program && ended) {
        ended(status);
    }
}

// A pidfd becomes readable when its process ends.
class ProcessEnd : public QSocketNotifier {
public:
    ProcessEnd(pid_t program, int pidfd, ChildReaper::Ended ended, QObject* parent)
        : QSocketNotifier(pidfd, QSocketNotifier::Read, parent), program_(program),
          ended_(std::move(ended)) {
        connect(this, &QSocketNotifier::activated, this, &ProcessEnd::reap);
    }
    ~ProcessEnd() override { ::close(static_cast<int>(socket())); }
    ProcessEnd(const ProcessEnd&) = delete;
    ProcessEnd& operator=(const ProcessEnd&) = delete;

private:
    void reap() {
        setEnabled(false);
        deleteLater();
        Reap(program_, ended_);
    }

    pid_t program_;
    ChildReaper::Ended ended_;
};

} // namespace

void ChildReaper::reapWhenEnded(pid_t program, Ended ended) {
    // Through syscall(): this glibc's <sys/pidfd.h> lacks C linkage for C++.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, program, 0));
    if (pidfd < 0) {
        // No pidfd (a kernel before 5.3): the program is reaped now if it has already ended.
        Reap(program, ended);
        return;
    }
    new ProcessEnd(program, pidfd, std::move(ended), this);
}

} // namespace lunavel
