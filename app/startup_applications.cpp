// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup_applications.h"

#include "app.h"
#include "plain_message_box.h"
#include "system_services.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <chrono>

namespace lunavel {
namespace {

// Starts the tool through OpenLoginItemsSettings, whose callback hands a process id to the App for
// reaping. On failure a translated sentence is shown in a message box, with the error's own detail
// below it, untranslated.
class StartupTexts {
    Q_DECLARE_TR_FUNCTIONS(StartupApplications)
};

// How long the folder opener has to say it failed. It ends within moments once the file manager
// has the folder, but some desktops' xdg-open waits until the file manager is closed: past this,
// its silence counts as success.
constexpr auto kFolderOpenerBound = std::chrono::seconds(10);

// The reason, and the autostart folder for the person to open themselves, in text they can select
// and copy.
void ShowNotOpened(QWidget* parent, const std::string& reason) {
    QString detail = QString::fromStdString(reason);
    if (const auto folder = UserLoginItemsFolder()) {
        detail += QStringLiteral("\n\n") +
                  StartupTexts::tr("You can open this folder in your file manager yourself:") +
                  u'\n' + QString::fromStdString(folder->string());
    }
    PlainMessageBox message(QMessageBox::Warning, QString(),
                            StartupTexts::tr("Startup Applications could not be opened."),
                            QMessageBox::Ok, parent);
    message.setInformativeText(detail);
    for (QLabel* label : message.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            label->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);
        }
    }
    message.exec();
}

// Waits for the folder opener without holding up the window. A failure within the bound is told
// from the event loop, not from within the reaper.
void WatchFolderOpener(QWidget* parent, pid_t opener) {
    const QDeadlineTimer deadline(kFolderOpenerBound);
    App::Instance().ReapWhenEnded(
        opener, [window = QPointer<QWidget>(parent), deadline](int waitStatus) {
            const Status outcome = FolderOpenerOutcome(waitStatus);
            if (outcome || deadline.hasExpired()) {
                return;
            }
            QMetaObject::invokeMethod(
                &App::Instance(),
                [window, reason = outcome.error().detail] { ShowNotOpened(window.data(), reason); },
                Qt::QueuedConnection);
        });
}

} // namespace

void OpenStartupApplications(QWidget* parent) {
    const Status opened = OpenLoginItemsSettings([parent](pid_t program, SettingsProgram what) {
        if (what == SettingsProgram::FolderOpener) {
            WatchFolderOpener(parent, program);
        } else {
            App::Instance().ReapWhenEnded(program);
        }
    });
    if (!opened) {
        ShowNotOpened(parent, opened.error().detail);
    }
}

} // namespace lunavel
