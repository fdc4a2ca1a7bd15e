// SPDX-License-Identifier: GPL-3.0-or-later
// Every window, dialog and kind of message, walked in French and in English: no text of the other
// language may show.
#include "about_box.h"
#include "app.h"
#include "main_menu_bar.h"
#include "mainwindow/application_chooser.h"
#include "mainwindow/application_picker.h"
#include "mainwindow/item_list_box.h"
#include "mainwindow/window1.h"
#include "support/app_fixture.h"
#include "support/language.h"
#include "support/modal.h"
#include "wizard/window2.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QUrl>
#include <QXmlStreamReader>
#include <chrono>
#include <gtest/gtest.h>

namespace lunavel {
namespace {

using namespace lunavel::test;
using namespace std::chrono_literals;

// One text of the code and its French translation, where the two differ.
struct Translated {
    QString english;
    QString french;
};

// A .ts file puts each source before its translation, so the last source read is kept until its
// translation arrives. The result is empty when the file cannot be opened, and the callers assert
// that it is not, since a check against no texts would pass for nothing.
std::vector<Translated> FrenchTranslations() {
    QFile file(QStringLiteral(LUNAVEL_TRANSLATIONS_DIR "/lunavel_fr.ts"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    std::vector<Translated> texts;
    QXmlStreamReader ts(&file);
    QString source;
    while (!ts.atEnd()) {
        ts.readNext();
        if (ts.isStartElement() && ts.name() == u"source") {
            source = ts.readElementText();
        } else if (ts.isStartElement() && ts.name() == u"translation") {
            // A pair spelled alike in both languages is left out, because it would count as the
            // other language's text wherever it is shown.
            if (QString french = ts.readElementText(); french != source) {
                texts.push_back({source, std::move(french)});
            }
        }
    }
    return texts;
}

// A translated text as a pattern of what it shows once its arguments are put in.
QRegularExpression Shown(const QString& text) {
    QString pattern = QRegularExpression::escape(text);
    pattern.replace(QRegularExpression(QStringLiteral("%\\d")), QStringLiteral(".*"));
    // The pattern is anchored at both ends, so a short text such as "Non" is not found inside a
    // longer, unrelated one.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::DotMatchesEverythingOption);
}

// What the person saw, with where it was.
struct SeenText {
    QString where;
    QString text;
};

class InterfaceLanguage : public AppStart {
protected:
    // Blank texts are dropped here, so the callers can pass separators and unlabelled widgets, and
    // the number of texts seen counts real ones.
    void See(const QString& where, const QString& text) {
        if (!text.trimmed().isEmpty()) {
            seen_.push_back({where, text});
        }
    }

    // The search for children goes through all levels and finds hidden widgets too, so a window
    // need not be shown to be read. Of a list, just the column headers are taken, because its rows
    // hold the person's own data and not interface text.
    void SeeWindow(const QWidget& window) {
        const QString where = window.objectName();
        See(where + QStringLiteral(" title"), window.windowTitle());
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            See(where + u' ' + label->objectName(), label->text());
        }
        for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
            See(where + u' ' + button->objectName(), button->text());
        }
        for (const QTreeWidget* list : window.findChildren<QTreeWidget*>()) {
            for (int column = 0; column < list->columnCount(); ++column) {
                See(where + u' ' + list->objectName(), list->headerItem()->text(column));
            }
        }
    }

    void SeeMenus() {
        const auto* bar = Window1::Instance().findChild<QMenuBar*>(QStringLiteral("MainMenuBar"));
        ASSERT_NE(bar, nullptr);
        for (const QAction* menu : bar->actions()) {
            See(QStringLiteral("menu"), menu->text());
            // Every entry of the bar must have a menu, as its pointer is used unchecked. One level
            // is read: the entries of a submenu would not be seen.
            for (const QAction* item : menu->menu()->actions()) {
                See(QStringLiteral("menu ") + item->objectName(), item->text());
            }
        }
    }

    void SeeMessages(const ModalAnswerer& answerer) {
        for (const ModalRecord& record : answerer.answered()) {
            See(record.objectName + QStringLiteral(" title"), record.title);
            for (const QString& text : record.texts + record.buttons) {
                // A message without an object name is reported under its class name, so that a
                // failure still says where the text stood.
                See(record.objectName.isEmpty() ? record.className : record.objectName, text);
            }
        }
    }

    // Runs `show`, which brings one message or more, each answered with `button`.
    void Answer(const char* what, const QString& button, const std::function<void()>& show) {
        // The answerer must exist before show runs, because a modal message holds up the call
        // until something presses its button.
        ModalAnswerer answerer(button, 10);
        show();
        // A step that brings no message is a failure, otherwise the walk could shrink without
        // anyone noticing.
        EXPECT_FALSE(answerer.answered().isEmpty()) << "no message: " << what;
        SeeMessages(answerer);
    }

    // Runs one start with a broken list and one with a good one, then brings up the messages,
    // dialogs and the wizard in turn. The locale is set before the first start, so that the texts
    // are made in the wanted language from the beginning.
    void WalkEverything(bool french) {
        const auto answer = [french](const char* fr, const char* en) {
            return QString::fromUtf8(french ? fr : en);
        };
        SetLocale(french ? "fr_FR.UTF-8" : "en_GB.UTF-8");

        WriteFile(home_.itemFile(), "<apps><app");
        Answer("a malformed list", QStringLiteral("OK"), [this] { Start(); });
        // The second start must begin without the window of the first, so it is deleted here.
        delete &Window1::Instance();

        // The item leads to a desktop file that does not exist, which the double click further
        // down needs for its message.
        WriteItems("<app appname=\"Gone\" path=\"/nowhere/gone.desktop\" hidden=\"False\" />\n");
        Start();
        SeeWindow(Window1::Instance());
        SeeMenus();
        QTreeWidget& list = List();

        emit Window1::Instance().ListBox1().cellPressed(0, 0);
        // The selection is cleared after the press, so the button finds nothing chosen whatever
        // the press did.
        list.clearSelection();
        Answer("no selection", QStringLiteral("OK"),
               [] { FindChildButton("BevelButton2").click(); });
        list.setCurrentItem(list.topLevelItem(0));
        Answer("a program not found", QStringLiteral("OK"),
               [&list] { emit list.itemDoubleClicked(list.topLevelItem(0), 0); });
        const std::filesystem::path notes = home_.home() / "notes.txt";
        WriteFile(notes, "text");
        Answer("a dropped file", QStringLiteral("OK"), [&notes] {
            emit Window1::Instance().ListBox1().filesDropped(
                {QUrl::fromLocalFile(QString::fromStdString(notes.string()))});
        });
        // The questions are answered with No and Cancel so that the program keeps running for the
        // steps that follow. Buttons are found by their text, so the label has to be in the
        // language of the walk.
        Answer("the quit question", answer("Non", "No"),
               [] { App::Instance().Event_CancelClosing(); });
        Answer("give back", answer("Annuler", "Cancel"),
               [] { App::Instance().MenuBar().Item(u"mnuGiveBack")->trigger(); });
#if LUNAVEL_UPDATE_CHECK
        // The address is a port of this machine where normally nothing listens, so the check fails
        // at once and brings its message without reaching a network.
        App::Instance().SetUpdateServer({QUrl(QStringLiteral("http://127.0.0.1:1/")), 10s});
        Answer("the update check", QStringLiteral("OK"),
               [] { App::Instance().MenuBar().Item(u"mnuCheckUpdate")->trigger(); });
#endif

        AboutBox about(&Window1::Instance());
        SeeWindow(about);
        ApplicationChooser chooser(&Window1::Instance());
        SeeWindow(chooser);
        ApplicationPicker picker(&Window1::Instance(), {});
        SeeWindow(picker);

        list.clear();
        Window2& wizard = Window2::Instance();
        wizard.show();
        SeeWindow(wizard);
        Answer("the wizard finding nothing", QStringLiteral("OK"),
               [] { FindWizardButton("Btn_importItems").click(); });
    }

    static QAbstractButton& FindChildButton(const char* name) {
        return *Window1::Instance().findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    static QAbstractButton& FindWizardButton(const char* name) {
        return *Window2::Instance().findChild<QAbstractButton*>(QString::fromLatin1(name));
    }

    // Fails on every text seen that is the other language's, by the translations or by its words.
    void ExpectNoOtherLanguage(bool french) {
        const std::vector<Translated> translations = FrenchTranslations();
        // With no translations loaded, the inner loop below would compare nothing.
        ASSERT_FALSE(translations.empty());
        for (const SeenText& seen : seen_) {
            SCOPED_TRACE(seen.where.toStdString());
            // Each text is checked in two ways: against the known texts of the other language, and
            // by ReadsAs, which also covers texts that the translation file does not hold.
            for (const Translated& translated : translations) {
                const QString& other = french ? translated.english : translated.french;
                EXPECT_FALSE(Shown(other).match(seen.text).hasMatch())
                    << seen.text.toStdString() << " is the other language's text";
            }
            // The program's name ends in "!" in both languages.
            QString text = seen.text;
            text.replace(App::DisplayName(), QStringLiteral("Lunavel"));
            EXPECT_TRUE(
                ReadsAs(french ? TextLanguage::French : TextLanguage::English, text.toStdString()));
        }
    }

    std::vector<SeenText> seen_;
};

TEST_F(InterfaceLanguage, EveryWindowDialogAndMessageShowsOnlyTheInterfaceLanguage) {
    for (const bool french : {true, false}) {
        SCOPED_TRACE(french ? "French" : "English");
        // Both passes share the fixture, so the texts of the French pass must go before the
        // English one starts.
        seen_.clear();
        WalkEverything(french);
        // A lower bound that catches a walk which gathers little or nothing and would therefore
        // find no fault.
        EXPECT_GT(seen_.size(), 60U);
        ExpectNoOtherLanguage(french);
        // The walk leaves its second window open for the texts to be checked; deleting it lets the
        // next pass start afresh.
        delete &Window1::Instance();
    }
}

// The texts of messages that no walk reaches read as their own language too.
TEST_F(InterfaceLanguage, EveryTranslatedTextReadsAsItsLanguage) {
    const std::vector<Translated> translations = FrenchTranslations();
    ASSERT_FALSE(translations.empty());
    for (const Translated& text : translations) {
        EXPECT_TRUE(ReadsAs(TextLanguage::English, text.english.toStdString()));
        EXPECT_TRUE(ReadsAs(TextLanguage::French, text.french.toStdString()));
    }
}

} // namespace
} // namespace lunavel
