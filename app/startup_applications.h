// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace lunavel {

// Opens the desktop's startup-applications tool, else the autostart folder in the file manager.
// When neither opens, says why in the interface language and gives the folder's path; the folder
// opener's failure is told once it has ended, a moment later, the window working meanwhile.
void OpenStartupApplications(QWidget* parent);

} // namespace lunavel
