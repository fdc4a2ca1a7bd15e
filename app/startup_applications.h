// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace lunavel {

// Opens the desktop's startup-applications tool, or says in the interface language why it could
// not be opened.
void OpenStartupApplications(QWidget* parent);

} // namespace lunavel
