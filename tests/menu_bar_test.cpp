// SPDX-License-Identifier: GPL-3.0-or-later
#include "app.h"
#include "edit_commands.h"
#include "main_menu_bar.h"
#include "mainwindow/item_list_box.h"
#include "mainwindow/window1.h"
#include "support/app_fixture.h"
#include "support/http_server.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QTest>
#include <QToolButton>

namespace lunavel {
namespace {

using namespace lunavel::test;
using namespace std::chrono_literals;

// One row of the expected table. The empty text of a separator is compared with isSeparator(), and
// english stays empty there too, so the text comparison holds for separators in both languages.
struct ExpectedItem {
    const char* name;
    QString text; // empty for a separator
    // An empty sequence states that the item has no shortcut. There is one value for both
    // languages, so Ctrl+Q must stay Ctrl+Q when the texts turn English.
    QKeySequence shortcut;
    QString english = {};
};

// One menu with its rows in display order: the test compares by position, so a moved item fails as
// surely as a renamed one.
struct ExpectedMenu {
    const char* name;
    QString title;
    std::vector<ExpectedItem> items;
    QString englishTitle;
};

// The table is built on the first call and kept for the rest of the process, so references into
// it, as the language test holds them, stay valid.
const std::vector<ExpectedMenu>& ExpectedMenus() {
    static const std::vector<ExpectedMenu> menus{
        {"FileMenu",
         QStringLiteral("&Fichier"),
         {
             {"FileQuit", QStringLiteral("&Quitter"), QKeySequence(QStringLiteral("Ctrl+Q")),
              QStringLiteral("&Quit")},
             {"mnuAbout", QStringLiteral("À propos de Lunavel!"),
              QKeySequence(QStringLiteral("Ctrl+I")), QStringLiteral("About Lunavel!")},
             {"Separator1", {}, {}},
             {"mnuCheckUpdate",
              QStringLiteral("Rechercher les mises à jour..."),
              {},
              QStringLiteral("Check for Updates...")},
             {"Separator2", {}, {}},
             {"mnuGiveBack",
              QStringLiteral("Rendre au bureau…"),
              {},
              QStringLiteral("Give back to the desktop…")},
         },
         QStringLiteral("&File")},
        {"EditMenu",
         QStringLiteral("&Édition"),
         {
             {"EditUndo", QStringLiteral("&Annuler"), QKeySequence(QStringLiteral("Ctrl+Z")),
              QStringLiteral("&Undo")},
             {"EditSeparator1", {}, {}},
             {"EditCut", QStringLiteral("C&ouper"), QKeySequence(QStringLiteral("Ctrl+X")),
              QStringLiteral("Cu&t")},
             {"EditCopy", QStringLiteral("&Copier"), QKeySequence(QStringLiteral("Ctrl+C")),
              QStringLiteral("&Copy")},
             {"EditPaste", QStringLiteral("Co&ller"), QKeySequence(QStringLiteral("Ctrl+V")),
              QStringLiteral("&Paste")},
             {"EditClear", QStringLiteral("Su&pprimer"), {}, QStringLiteral("&Delete")},
             {"EditSeparator2", {}, {}},
             {"EditSelectAll", QStringLiteral("Tout &sélectionner"),
              QKeySequence(QStringLiteral("Ctrl+A")), QStringLiteral("Select &All")},
         },
         QStringLiteral("&Edit")},
        {"HelpMenu", QStringLiteral("&Aide"), {}, QStringLiteral("&Help")},
    };
    return menus;
}

class MenuBarTest : public AppStart {
protected:
    // Looked up afresh on every call, because tests delete the window and start again, and a kept
    // reference would dangle. A missing bar throws, which googletest reports as a failure of the
    // running test instead of a null dereference.
    static QMenuBar& Bar() {
        auto* bar = Window1::Instance().findChild<QMenuBar*>(QStringLiteral("MainMenuBar"));
        if (bar == nullptr) {
            throw std::runtime_error("Window1 has no menu bar");
        }
        return *bar;
    }

    // Finds an item by its object name through the application's menu bar object, not by its text,
    // so it works in either language. The exception carries the name that was not found.
    static QAction& Item(const char* name) {
        QAction* item = App::Instance().MenuBar().Item(QString::fromLatin1(name));
        if (item == nullptr) {
            throw std::runtime_error(std::string("no menu item ") + name);
        }
        return *item;
    }

    // Keyboard shortcuts and focus need an active window, so tests call this before sending keys.
    // It returns void because ASSERT_TRUE needs that; a failed wait leaves this helper but does
    // not stop the calling test.
    static void ShowActiveWindow() {
        Window1& window = Window1::Instance();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The Edit items that are enabled, by name.
    static QStringList EnabledEditItems() {
        // The names come out in the fixed order of the loop below, so expected lists must be
        // written in that same order, for example EditUndo before EditSelectAll.
        QStringList enabled;
        for (const char* name :
             {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"}) {
            if (Item(name).isEnabled()) {
                enabled.append(QString::fromLatin1(name));
            }
        }
        return enabled;
    }
};

TEST_F(MenuBarTest, MenusAndItemsAreInTheInterfaceLanguage) {
    WriteItems("");
    for (const char* locale : {"fr_FR.UTF-8", "en_US.UTF-8"}) {
        SCOPED_TRACE(locale);
        // The window goes before the locale changes, so the menus read below cannot be left over
        // from the round before.
        delete &Window1::Instance();
        SetLocale(locale);
        Start();

        const QList<QAction*> menus = Bar().actions();
        // Stops here on a different count, since the loop uses the same index in the expected
        // table and would run past its end.
        ASSERT_EQ(menus.size(), qsizetype(ExpectedMenus().size()));
        for (qsizetype index = 0; index < menus.size(); ++index) {
            const ExpectedMenu& expected = ExpectedMenus()[index];
            SCOPED_TRACE(expected.name);
            const QMenu* menu = menus[index]->menu();
            // An action placed straight on the bar has no menu, and the checks below would
            // dereference null.
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->objectName(), QString::fromLatin1(expected.name));
            const bool english = std::string_view(locale).starts_with("en");
            EXPECT_EQ(menu->title(), english ? expected.englishTitle : expected.title);
            const QList<QAction*> items = menu->actions();
            ASSERT_EQ(items.size(), qsizetype(expected.items.size()));
            for (qsizetype row = 0; row < items.size(); ++row) {
                const ExpectedItem& item = expected.items[row];
                SCOPED_TRACE(item.name);
                EXPECT_EQ(items[row]->objectName(), QString::fromLatin1(item.name));
                EXPECT_EQ(items[row]->isSeparator(), item.text.isEmpty());
                // For a separator both sides are empty in either language.
                EXPECT_EQ(items[row]->text(), english ? item.english : item.text);
                EXPECT_EQ(items[row]->shortcut(), item.shortcut);
                EXPECT_TRUE(items[row]->isVisible());
            }
        }
    }
}

TEST_F(MenuBarTest, TheAboutItemOpensTheAboutBoxModally) {
    WriteItems("");
    Start();
    ShowActiveWindow();
    // Read while the box is open: it is gone once the item's action returns.
    QString shown;
    bool blocksMainWindow = false;
    // Queued before the trigger, because the action does not return while the modal box is open.
    // The timer then fires inside the box's own event loop, which is the one place where the box
    // can be inspected.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
        QWidget* box = QApplication::activeModalWidget();
        shown = box->objectName();
        blocksMainWindow = box->windowModality() == Qt::ApplicationModal;
        // Closing the box ends its event loop and lets trigger() below return.
        box->close();
    });

    EXPECT_TRUE(Item("mnuAbout").isEnabled());
    Item("mnuAbout").trigger();

    EXPECT_EQ(shown, QStringLiteral("AboutBox"));
    EXPECT_TRUE(blocksMainWindow);
}

TEST_F(MenuBarTest, ControlIOpensTheAboutBoxFromTheMainWindow) {
    WriteItems("");
    Start();
    ShowActiveWindow();
    QString shown;
    QTimer::singleShot(0, [&] {
        // If no box comes up, shown stays empty and the comparison at the end fails.
        if (QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; })) {
            shown = QApplication::activeModalWidget()->objectName();
            QApplication::activeModalWidget()->close();
        }
    });

    QTest::keyClick(&Window1::Instance(), Qt::Key_I, Qt::ControlModifier);

    EXPECT_EQ(shown, QStringLiteral("AboutBox"));
}

// The Quit item and Control+Q go through the quit confirmation, which asks only about unsaved
// edits; the window then closes, which ends the program.
TEST_F(MenuBarTest, QuitAsksAboutUnsavedEditsFirst) {
    WriteItems("");
    for (const bool byKeyboard : {false, true}) {
        for (const bool saved : {true, false}) {
            SCOPED_TRACE(std::string(byKeyboard ? "Control+Q" : "the item") +
                         (saved ? ", saved" : ", unsaved"));
            // The round before closed its window, so each of the four combinations starts with a
            // new one.
            delete &Window1::Instance();
            Start();
            ShowActiveWindow();
            // Set after Start(), so that nothing done while starting can change the state under
            // test.
            saved ? App::Instance().Document().MarkSaved()
                  : App::Instance().Document().MarkEdited();
            // Must exist before the quit is asked for, since the confirmation blocks until a
            // button is pressed. In the saved rounds it should find nothing to answer.
            ModalAnswerer answerer(QStringLiteral("Non"));

            if (byKeyboard) {
                QTest::keyClick(&Window1::Instance(), Qt::Key_Q, Qt::ControlModifier);
            } else {
                Item("FileQuit").trigger();
            }

            // Gives the event loop time to finish the close and to show a box that should not be
            // there.
            QTest::qWait(50);
            EXPECT_FALSE(Window1::Instance().isVisible());
            // Also guards the index below: answered()[0] exists only in the unsaved rounds.
            ASSERT_EQ(answerer.answered().size(), saved ? 0 : 1);
            if (!saved) {
                EXPECT_EQ(answerer.answered()[0].objectName, QStringLiteral("QuitConfirmation"));
            }
        }
    }
}

TEST_F(MenuBarTest, TheUpdateItemRunsTheUpdateCheck) {
    LocalHttpServer server;
    server.answer("/auto-update/lnv!/version.txt",
                  {HttpAnswer::Kind::Bytes, HttpResponse(200, "0.9\n")});
    // The server is set before Start(), so a check made while starting would show up in the
    // request count at the end.
    App::Instance().SetUpdateServer({server.base(), 10s});
    WriteItems("");
    Start();
    ModalAnswerer answerer(QStringLiteral("OK"));

    EXPECT_TRUE(Item("mnuCheckUpdate").isEnabled());
    Item("mnuCheckUpdate").trigger();

    ASSERT_TRUE(answerer.wait());
    EXPECT_EQ(answerer.answered()[0].texts,
              QStringList{QStringLiteral("Vous avez la dernière version à jour.")});
    // Counts the whole test: starting asks nothing, and choosing the item asks once.
    EXPECT_EQ(server.requests().size(), 1);
}

// The Edit items follow the focused widget: a text field enables what it can do with its text, a
// list enables nothing, and opening the menu bar does not count as moving the focus.
TEST_F(MenuBarTest, EditItemsActOnTheFocusedWidgetAndOnlyWhenItCan) {
    WriteItems("<app appname=\"A\" path=\"/nowhere/A.desktop\" masked=\"False\" />\n");
    Start();
    auto* field = new QLineEdit(&Window1::Instance().Content());
    field->setGeometry(300, 10, 200, 20);
    // With an empty clipboard EditPaste stays disabled until the test itself copies something.
    QGuiApplication::clipboard()->clear();
    ShowActiveWindow();

    List().setFocus();
    ASSERT_TRUE(QTest::qWaitFor([] { return List().hasFocus(); }));
    // Even a chosen row must not enable EditClear or any other Edit item.
    List().setCurrentItem(List().topLevelItem(0));
    EXPECT_EQ(EnabledEditItems(), QStringList{});

    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    EXPECT_EQ(EnabledEditItems(), QStringList{});
    // Typed rather than set with setText(), which would leave nothing to undo.
    QTest::keyClicks(field, QStringLiteral("abc"));
    EXPECT_EQ(EnabledEditItems(), (QStringList{"EditUndo", "EditSelectAll"}));

    Item("EditSelectAll").trigger();
    EXPECT_EQ(field->selectedText(), QStringLiteral("abc"));
    EXPECT_EQ(EnabledEditItems(),
              (QStringList{"EditUndo", "EditCut", "EditCopy", "EditClear", "EditSelectAll"}));

    // Position 1 is the Edit menu, after File.
    QMenu& editMenu = *Bar().actions().at(1)->menu();
    editMenu.popup(Window1::Instance().mapToGlobal(QPoint(60, 20)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == &editMenu; }));
    // The popup is open now, yet the item must still refer to the field and its selection.
    EXPECT_TRUE(Item("EditCopy").isEnabled());
    Item("EditCopy").trigger();
    editMenu.close();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abc"));
    EXPECT_TRUE(Item("EditPaste").isEnabled());

    // The selection has survived the menu, so this removes all of "abc".
    Item("EditClear").trigger();
    EXPECT_EQ(field->text(), QString());
    Item("EditPaste").trigger();
    Item("EditPaste").trigger();
    EXPECT_EQ(field->text(), QStringLiteral("abcabc"));
    // One undo takes back one paste: "abcabc" becomes "abc", not empty.
    Item("EditUndo").trigger();
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    Item("EditSelectAll").trigger();
    Item("EditCut").trigger();
    EXPECT_EQ(field->text(), QString());

    // Deleted while it has the focus: the items must let go of it. Deleting a child also takes it
    // off its parent, so the window does not delete it again.
    delete field;
    EXPECT_EQ(EnabledEditItems(), QStringList{});
}

// The arrow is read only when drawn: it must still be the style's own.
TEST_F(MenuBarTest, AMenuBarTooNarrowForItsMenusShowsTheStylesArrow) {
    WriteItems("");
    Start();
    ShowActiveWindow();
    QMenuBar& bar = Bar();
    // Forty pixels cannot hold the three titles, so Qt shows its extension button.
    bar.setFixedWidth(40);
    ASSERT_TRUE(QTest::qWaitFor([&bar] { return bar.width() == 40; }));
    // This is the object name Qt itself gives the button.
    const auto* arrow = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->isVisible());
    EXPECT_FALSE(arrow->icon().isNull());
    // The application style is expected to be a proxy; the style it wraps supplies the icon to
    // compare with.
    const auto* proxy = qobject_cast<const QProxyStyle*>(QApplication::style());
    ASSERT_NE(proxy, nullptr);
    const QIcon own = proxy->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    for (const int size : {16, 32}) {
        SCOPED_TRACE(size);
        const QImage shown = arrow->icon().pixmap(size).toImage();
        // Two null images compare equal, so without this check the comparison below could pass
        // with nothing drawn.
        EXPECT_FALSE(shown.isNull());
        EXPECT_EQ(shown, own.pixmap(size).toImage());
    }
}

TEST(EditCommand, ATextFieldCanDoWhatItsStateAllows) {
    using enum EditCommand;
    // Each row lists what must be possible; a command left out must be refused. Undo is in no row,
    // because setText() clears the undo history.
    const struct {
        const char* what;
        bool readOnly;
        QLineEdit::EchoMode echo;
        bool selected;
        QList<EditCommand> possible;
    } cases[] = {
        {"selected text", false, QLineEdit::Normal, true, {Cut, Copy, Paste, Clear, SelectAll}},
        {"no selection", false, QLineEdit::Normal, false, {Paste, SelectAll}},
        {"read-only", true, QLineEdit::Normal, true, {Copy, SelectAll}},
        {"password", false, QLineEdit::Password, true, {Paste, Clear, SelectAll}},
    };
    // With text on the clipboard, whether Paste is possible depends on the field alone, which is
    // why the read-only row lacks it.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        QLineEdit field;
        field.setText(QStringLiteral("text"));
        field.setReadOnly(row.readOnly);
        field.setEchoMode(row.echo);
        if (row.selected) {
            field.selectAll();
        }
        for (const EditCommand command : {Undo, Cut, Copy, Paste, Clear, SelectAll}) {
            // Checks both directions. In the password row the text is selected, yet Cut and Copy
            // must be refused while Clear is allowed.
            EXPECT_EQ(CanPerform(field, command), row.possible.contains(command)) << int(command);
        }
    }
    // The clipboard is shared by the whole process, so the text must not reach tests that run
    // later.
    QGuiApplication::clipboard()->clear();
}

} // namespace
} // namespace lunavel
