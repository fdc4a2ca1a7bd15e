// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

namespace lunavel {

// A named picture of the application's resources ("cross", "check_grey", "tick_green",
// "tick_red", "icon_32x322x", "application", "folder"), loaded on first use and kept for the run.
// Vector pictures stay sharp at any size and device pixel ratio. Copies share the one loaded
// picture.
QIcon NamedPicture(const QString& name);

} // namespace lunavel
