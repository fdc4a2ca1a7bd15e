// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <sys/types.h>

namespace lunavel {

// Waits, without blocking, for the programs that the main program starts, so that none lingers
// as a zombie once it ends. Only these programs are waited for, so that other children (those
// of QProcess) keep their exit status for their own owners.
class ChildReaper : public QObject {
public:
    using QObject::QObject;

    void reapWhenEnded(pid_t program);
};

} // namespace lunavel
