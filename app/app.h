// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "child_reaper.h"
#include "item_file.h"
#include "item_list_document.h"
#if LUNAVEL_UPDATE_CHECK
#include "update_check.h"
#endif

#include <QApplication>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <memory>
#include <utility>

class QSessionManager;

namespace lunavel {

class MainMenuBar;

// The application object of Lunavel: one per run, created before any window.
class App : public QApplication {
    Q_OBJECT

public:
#if LUNAVEL_UPDATE_CHECK
    // The update check asks `updates`; the menu bar is made and its commands bound.
    App(int& argc, char** argv, UpdateServer updates = BuiltUpdateServer());
#else
    // The menu bar is made and its commands bound.
    App(int& argc, char** argv);
#endif
    ~App() override;

    // The running App; only valid while one exists.
    static App& Instance() { return *static_cast<App*>(QCoreApplication::instance()); }

    // The start: the interface language from the locale, then the item file: its rows in the main
    // list, or the setup wizard when there is none.
    void Event_Opening();

    // Before the program ends with unsaved edits: asks whether to save them. True cancels the
    // quit, which happens only when the chosen save failed, so that no edit is lost.
    bool Event_CancelClosing();

    // Whether the program may end now: asks through Event_CancelClosing unless the end of the
    // desktop session has already asked.
    bool ConfirmQuit();

    // Ends the program as closing the main window does, quit confirmation first.
    void Quit();

    // Another start of lunavel in this session: this one's main window comes to the front
    // instead, with the question that waits for an answer above it, if one does.
    void ComeForward();

    // The menu item "mnuAbout": shows the About box until it is closed. `index` is not used.
    bool _mnuAbout_Action(int index);
#if LUNAVEL_UPDATE_CHECK
    // The menu item "mnuCheckUpdate": asks the update server whether a newer version exists.
    bool _mnuCheckUpdate_Action();
    void SetUpdateServer(UpdateServer updates) { updates_ = std::move(updates); }
#endif
    // The menu item "mnuGiveBack": gives the startup applications back to the desktop, after
    // asking.
    bool _mnuGiveBack_Action();

    // The menus that every window's menu bar shows.
    MainMenuBar& MenuBar() { return *mainMenuBar_; }

    // Deletes the window when the application object ends, while Qt can still release it.
    void KeepUntilExit(QWidget& window);

    // The list being edited, shown by the main window and filled by the wizard.
    ItemListDocument& Document() { return document_; }

    // A program that Lunavel started is waited for once it ends; `ended`, when given, is told its
    // wait status.
    void ReapWhenEnded(pid_t program, ChildReaper::Ended ended = {}) {
        reaper_.reapWhenEnded(program, std::move(ended));
    }

    // Kept apart from Qt's display name, which Qt would append to every window title.
    static QString DisplayName() { return QStringLiteral("Lunavel!"); }

    // Interface language: French when true.
    bool LangFR() const { return langFR_; }
    // Puts the interface, Qt's own texts and the shared library's reasons in the language of
    // `locale`: translations are loaded, then the menus and the open windows take their texts
    // again. The start sets it from the person's locale.
    void SetInterfaceLanguage(const QLocale& locale);
    // True while the main list holds no edit that has not been saved.
    bool SavedChange() const { return document_.Saved(); }

private:
    void ShowItemFile(const ItemFileRead& read);
    void ShowStartMessage(const QString& text);
    static void LoadTranslation(QTranslator& translator, const QLocale& locale, const QString& name,
                                const QString& folder);
    // The desktop session is ending: the same question as a quit when the session lets us ask,
    // else the question's default answer (save).
    void Event_SessionEnding(QSessionManager& manager);
    bool AskToSaveBeforeQuitting() const;

    void BindMenuCommands();

    QList<QPointer<QWidget>> keptWindows_;
    ChildReaper reaper_;
    ItemListDocument document_;
    // Qt's own texts (file dialog, standard buttons) and Lunavel's, in the interface language.
    QTranslator qtTexts_;
    QTranslator ownTexts_;
    bool langFR_ = false;
    // Set once the session's end was answered: the windows then close without asking again.
    bool quitConfirmed_ = false;
#if LUNAVEL_UPDATE_CHECK
    UpdateServer updates_;
#endif
    std::unique_ptr<MainMenuBar> mainMenuBar_;
};

} // namespace lunavel
