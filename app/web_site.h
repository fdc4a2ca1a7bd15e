// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUrl>

class QWidget;

namespace lunavel {

// The maker's web site, as the build was configured.
QUrl WebSite();

// Opens the web site in the user's browser; says so, in French, when the desktop cannot.
void OpenWebSite(QWidget* parent);

} // namespace lunavel
