// SPDX-License-Identifier: GPL-3.0-or-later
#include "app.h"

#include "about_box.h"
#include "late_icon_style.h"
#include "locale_probe.h"
#include "main_menu_bar.h"
#include "mainwindow/item_list.h"
#include "mainwindow/item_list_box.h"
#include "mainwindow/window1.h"
#include "pictures.h"
#include "plain_message_box.h"
#include "takeover.h"
#include "text_language.h"
#include "texts.h"
#include "wizard/window2.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QSessionManager>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <utility>

namespace lunavel {
namespace {

QString UnreadableMessage() {
    return App::tr("The file lunavel.xql could not be read; the list stays "
                   "empty.\n\n");
}

QString SaveFailedOnQuitText() {
    return App::tr("Your changes could not be saved. Lunavel stays open so that "
                   "you can save them again.");
}

// The locale whose texts the interface shows: French by the launcher's own rule, else the
// locale's language.
QLocale InterfaceLocale(const std::string& probe) {
    if (IsFrenchLocale(probe)) {
        return QLocale(QLocale::French);
    }
    // "fr_FR.UTF-8@euro": Qt reads the language and the territory only.
    const std::string name = probe.substr(0, probe.find_first_of(".@"));
    const QLocale locale(QString::fromStdString(name));
    return name.empty() || locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}

// Runs its work once the window has been painted for the first time, so that nothing that can
// wait holds up the start: at the next turn of the event loop when the window is not shown or is
// on screen already, else right after its first paint has reached the screen.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget& window, std::function<void()> work)
        : QObject(&window), window_(window), work_(std::move(work)) {
        window.installEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            const QWindow* shown = window_.windowHandle();
            if (!window_.isVisible() || (shown != nullptr && shown->isExposed())) {
                Run();
            }
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Paint) {
            window_.removeEventFilter(this);
            QTimer::singleShot(0, this, &AfterFirstPaint::Run);
        }
        return false;
    }

private:
    void Run() {
        window_.removeEventFilter(this);
        if (!work_) {
            return;
        }
        const std::function<void()> work = std::exchange(work_, nullptr);
        deleteLater();
        work();
    }

    QWidget& window_;
    std::function<void()> work_;
};

} // namespace

#if LUNAVEL_UPDATE_CHECK
App::App(int& argc, char** argv, UpdateServer updates)
    : QApplication(argc, argv), updates_(std::move(updates)) {
#else
App::App(int& argc, char** argv) : QApplication(argc, argv) {
#endif
    setStyle(new LateIconStyle);
    setApplicationName(QStringLiteral("Lunavel"));
    setApplicationVersion(QStringLiteral(LUNAVEL_VERSION));
    setDesktopFileName(QStringLiteral("Lunavel"));
    setWindowIcon(NamedPicture(QStringLiteral("icon_32x322x")));
    connect(this, &QGuiApplication::commitDataRequest, this, &App::Event_SessionEnding,
            Qt::DirectConnection);
    mainMenuBar_ = std::make_unique<MainMenuBar>();
    BindMenuCommands();
}

App::~App() {
    // A window already deleted with its owner has left a null pointer behind.
    for (const QPointer<QWidget>& window : keptWindows_) {
        delete window.data();
    }
}

void App::BindMenuCommands() {
    MainMenuBar& menus = *mainMenuBar_;
    menus.Bind(u"FileQuit", [this] { Quit(); });
    menus.Bind(u"mnuAbout", [this] { _mnuAbout_Action(1); });
#if LUNAVEL_UPDATE_CHECK
    menus.Bind(u"mnuCheckUpdate", [this] { _mnuCheckUpdate_Action(); });
#endif
    menus.Bind(u"mnuGiveBack", [this] { _mnuGiveBack_Action(); });
}

bool App::_mnuGiveBack_Action() {
    GiveBackWithQuestion(activeWindow());
    MarkSessionStartups(document_.Rows(), &Window1::Instance());
    return true;
}

bool App::_mnuAbout_Action(int /*index*/) {
    AboutBox box(activeWindow());
    box.exec();
    return true;
}

#if LUNAVEL_UPDATE_CHECK
bool App::_mnuCheckUpdate_Action() {
    CheckForUpdate(updates_, QStringLiteral(LUNAVEL_VERSION), activeWindow());
    return true;
}
#endif

void App::KeepUntilExit(QWidget& window) {
    keptWindows_.append(&window);
}

bool App::Event_CancelClosing() {
    if (SavedChange() || !AskToSaveBeforeQuitting()) {
        return false;
    }
    const Result<SaveEnd> saved = Window1::Instance().SaveItemsAskingFirst();
    if (!saved) {
        ShowPlainMessage(&Window1::Instance(), SaveFailedOnQuitText(),
                         QString::fromStdString(saved.error().detail));
        return true;
    }
    return *saved == SaveEnd::Kept;
}

// True when the person chose to save.
bool App::AskToSaveBeforeQuitting() const {
    AnswerRequired question(QMessageBox::Warning, QString(),
                            tr("Do you want to save changes before exiting?"),
                            QMessageBox::NoButton, &Window1::Instance());
    question.setObjectName(QStringLiteral("QuitConfirmation"));
    question.setInformativeText(tr("If you do not save them, your changes will be lost."));
    QPushButton* save = question.addButton(tr("Yes"), QMessageBox::YesRole);
    question.addButton(tr("No"), QMessageBox::NoRole);
    question.setDefaultButton(save);
    question.exec();
    return question.clickedButton() == save;
}

bool App::ConfirmQuit() {
    return quitConfirmed_ || !Event_CancelClosing();
}

void App::Quit() {
    Window1::Instance().close();
}

void App::ComeForward() {
    Window1& window = Window1::Instance();
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
    if (QWidget* modal = activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void App::Event_SessionEnding(QSessionManager& manager) {
    if (SavedChange()) {
        return;
    }
    // Asked, the interaction is held until the answer is known, so that Qt ends it by telling
    // the session manager whether the logout goes on (released before a cancel, it would say
    // "go on" first). Not allowed to ask, the edits get the question's default answer: once the
    // session has quit, no one would be left to answer, and they would be lost.
    quitConfirmed_ = manager.allowsInteraction()
                         ? !Event_CancelClosing()
                         : static_cast<bool>(Window1::Instance().SaveItems());
    if (!quitConfirmed_) {
        manager.cancel();
    }
}

void App::Event_Opening() {
    SetInterfaceLanguage(InterfaceLocale(LocaleProbe()));
    ShowItemFile(ReadItemFile());
}

void App::SetInterfaceLanguage(const QLocale& locale) {
    langFR_ = locale.language() == QLocale::French;
    // The reasons that the shared library gives inside messages follow the interface.
    SetTextLanguage(langFR_ ? TextLanguage::French : TextLanguage::English);
    LoadTranslation(qtTexts_, locale, QStringLiteral("qtbase"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    LoadTranslation(ownTexts_, locale, QStringLiteral("lunavel"), QStringLiteral(":/i18n"));
    mainMenuBar_->PutTexts();
    // The windows take their texts again now, not at the next turn of the event loop.
    sendPostedEvents(nullptr, QEvent::LanguageChange);
}

// English is the texts' own language; a language without a translation stays English.
void App::LoadTranslation(QTranslator& translator, const QLocale& locale, const QString& name,
                          const QString& folder) {
    removeTranslator(&translator);
    if (locale.language() != QLocale::English &&
        translator.load(locale, name, QStringLiteral("_"), folder)) {
        installTranslator(&translator);
    }
}

void App::ShowItemFile(const ItemFileRead& read) {
    // The document's rows are the main window's list, made with the window.
    Window1::Instance();
    document_.ShowRead(read);
    if (read.missing()) {
        // The main window first: the wizard, a tool window it owns, then opens above it, and the
        // window manager keeps it there.
        Window1::Instance().show();
        GiveBackWithoutList(&Window1::Instance());
        Window2::Instance().show();
        Window2::Instance().activateWindow();
        return;
    }
    // Once the main window is on screen, where the questions belong.
    new AfterFirstPaint(Window1::Instance(), [this] {
        CheckTakeoverAtStart(&Window1::Instance());
        MarkSessionStartups(document_.Rows(), &Window1::Instance());
    });
    if (read.records) {
        return;
    }
    const QString error = QString::fromStdString(read.records.error().detail);
    switch (read.records.error().kind) {
    case ItemFileFault::Malformed:
        ShowStartMessage(tr("XML error: %1").arg(error));
        break;
    case ItemFileFault::Unreadable:
        ShowStartMessage(UnreadableMessage() + error);
        break;
    case ItemFileFault::Missing:
        break;
    }
}

void App::ShowStartMessage(const QString& text) {
    PlainMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("StartMessage"));
    box.exec();
}

} // namespace lunavel
