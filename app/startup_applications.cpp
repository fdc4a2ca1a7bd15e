// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup_applications.h"

#include "app.h"
#include "plain_message_box.h"
#include "system_services.h"

namespace lunavel {

void OpenStartupApplications(QWidget* parent) {
    const Status opened =
        OpenLoginItemsSettings([](pid_t tool) { App::Instance().ReapWhenEnded(tool); });
    if (opened) {
        return;
    }
    ShowPlainMessage(
        parent,
        App::Instance().LangFR
            ? QStringLiteral("Les applications au démarrage n'ont pas pu être ouvertes.")
            : QStringLiteral("Startup Applications could not be opened."),
        QString::fromStdString(opened.error()));
}

} // namespace lunavel
