// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>
#include <sys/types.h>

namespace lunavel {

// Waits, without blocking, for the programs that the main program starts, so that none lingers
// as a zombie once it ends. Only these programs are waited for, so that other children (those
// of QProcess) keep their exit status for their own owners.
class ChildReaper : public QObject {
public:
    using QObject::QObject;

    // Told the wait status of a program that has ended.
    using Ended = std::function<void(int waitStatus)>;

    // `ended`, when given, is told once the program has been waited for; without pidfds (a kernel
    // before 5.3) only when it has ended already.
    void reapWhenEnded(pid_t program, Ended ended = {});
};

} // namespace lunavel
