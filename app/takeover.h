// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system_services.h"

#include <QString>

class QTreeWidget;
class QWidget;

namespace lunavel {

// Registers the launcher in the session's startup applications: the installed one, else the one
// beside this program, under a name that the person reads in their session's startup list.
LoginItemsResult<> RegisterLauncher();

// Finishes a takeover of the startup applications: the launcher in place, then the applications
// of the saved list turned off in the desktop. Empty when done, else why not.
QString FinishTakeover();

// At a start on a saved list: a setup cut short by a crash is told, with the choice to finish it
// or to give everything back; a takeover whose launcher would not run at login (its entry removed,
// or its program gone with a removed package), with the choice to give everything back or to
// register the launcher again.
void CheckTakeoverAtStart(QWidget* parent);

// At a start without a list: the entries a past setup turned off are given back to the desktop
// first, so that the wizard finds them again instead of losing them.
void GiveBackWithoutList(QWidget* parent);

// Marks the rows whose application the session starts itself, so that Lunavel leaves it to the
// session; after a complete takeover, offers to turn those entries off again. The number marked.
int MarkSessionStartups(QTreeWidget& list, QWidget* parent);

// The menu command: asks, then gives the startup applications back to the desktop.
void GiveBackWithQuestion(QWidget* parent);

} // namespace lunavel
