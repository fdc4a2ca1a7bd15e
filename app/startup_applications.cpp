// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup_applications.h"

#include "app.h"
#include "plain_message_box.h"
#include "system_services.h"

#include <QCoreApplication>

namespace lunavel {
namespace {

// Starts the tool through OpenLoginItemsSettings, whose callback hands a process id to the App for
// reaping. On failure a translated sentence is shown in a message box, with the error's own detail
// below it, untranslated.
class StartupTexts {
    Q_DECLARE_TR_FUNCTIONS(StartupApplications)
};

} // namespace

void OpenStartupApplications(QWidget* parent) {
    const Status opened =
        OpenLoginItemsSettings([](pid_t tool) { App::Instance().ReapWhenEnded(tool); });
    if (opened) {
        return;
    }
    ShowPlainMessage(parent, StartupTexts::tr("Startup Applications could not be opened."),
                     QString::fromStdString(opened.error().detail));
}

} // namespace lunavel
