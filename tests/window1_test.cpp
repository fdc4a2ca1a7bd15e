// SPDX-License-Identifier: GPL-3.0-or-later
#include "app.h"
#include "controls.h"
#include "mainwindow/item_list.h"
#include "mainwindow/item_list_box.h"
#include "mainwindow/window1.h"
#include "support/interface_font.h"
#include "support/wayland_session.h"
#include "support/window1_fixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QUrl>

namespace lunavel {
namespace {

using namespace lunavel::test;

// Drives the main window through its shared instance and checks what a person sees and can do
// there: captions in two languages, sizes, fonts, list columns, mouse presses and drags. The usual
// order is WriteItems for the saved list, then Start, which builds the window and loads the rows,
// then ShowWindow where a test needs real layout or mouse positions. Tests that change the
// language or session delete the current instance first, so that Start builds a new one under the
// new settings. Presses go to the list's viewport, and their effect is read back from the rows,
// the buttons and App's saved flag.
TEST_F(Window1Test, EveryControlShowsTheTextOfTheInterfaceLanguage) {
    const struct {
        const char* control;
        QString french;
        QString english;
    } texts[] = {
        {"Label1", QStringLiteral("Ouvrir avec la session"), QStringLiteral("Open at Login")},
        {"Label2",
         QStringLiteral("Ces éléments s'ouvriront automatiquement à l'ouverture de session."),
         QStringLiteral("These items will open automatically when you log in.")},
        {"Label3",
         QStringLiteral("Les applications et les commandes sont prises en charge. Pour "
                        "\"Masquer\", des applications natives avec des fenêtres masquables sont "
                        "requises."),
         QStringLiteral("Applications and commands are supported. For \"Hide\", native "
                        "applications with hideable windows are required.")},
        {"Btn_OpenSysPrefs", QStringLiteral("Ouvrir les applications au démarrage"),
         QStringLiteral("Open Startup Applications")},
        {"Btn_SaveItems", QStringLiteral("Enregistrer les éléments"), QStringLiteral("Save items")},
        {"BevelButton1", QStringLiteral("+"), QStringLiteral("+")},
        {"BevelButton2", QStringLiteral("\u2014"), QStringLiteral("\u2014")},
        {"BevelButton3", QStringLiteral("\u2191"), QStringLiteral("\u2191")},
        {"BevelButton4", QStringLiteral("\u2193"), QStringLiteral("\u2193")},
        {"BevelButton5", QStringLiteral("\u2026"), QStringLiteral("\u2026")},
    };
    // What a screen reader says of the buttons shown as symbols.
    const struct {
        const char* control;
        QString french;
        QString english;
    } spoken[] = {
        {"BevelButton1", QStringLiteral("Ajouter"), QStringLiteral("Add")},
        {"BevelButton2", QStringLiteral("Supprimer"), QStringLiteral("Remove")},
        {"BevelButton3", QStringLiteral("Monter"), QStringLiteral("Move up")},
        {"BevelButton4", QStringLiteral("Descendre"), QStringLiteral("Move down")},
        {"BevelButton5", QStringLiteral("Propriétés"), QStringLiteral("Properties")},
    };
    // Same order as the locales below: entry 0 is French, entry 1 English.
    const QStringList headings[] = {
        {QStringLiteral("Élément"), QStringLiteral("Type"), QStringLiteral("Masquer")},
        {QStringLiteral("Item"), QStringLiteral("Type"), QStringLiteral("Hide")},
    };
    // The index doubles as the language switch: 0 selects the French text and 1 the English one in
    // the conditionals below. A third locale would need more than another entry here, since every
    // nonzero index selects English.
    const char* locales[] = {"fr_FR.UTF-8", "en_GB.UTF-8"};
    WriteItems("");
    for (int english = 0; english < 2; ++english) {
        SCOPED_TRACE(locales[english]);
        // Each language on a window that has never been given the other.
        delete &Window1::Instance();
        // The locale must be in place before Start, because the window built there is the one
        // whose captions are compared.
        SetLocale(locales[english]);

        Start();

        for (const auto& text : texts) {
            EXPECT_EQ(ControlText(text.control), english ? text.english : text.french)
                << text.control;
        }
        for (const auto& name : spoken) {
            EXPECT_EQ(Button(name.control).accessibleName(), english ? name.english : name.french)
                << name.control;
        }
        const QTreeWidgetItem& heading = *List().headerItem();
        EXPECT_EQ((QStringList{heading.text(0), heading.text(1), heading.text(2)}),
                  headings[english]);
        // The title is the same in both languages, so it is compared with one text rather than a
        // table entry.
        EXPECT_EQ(Window1::Instance().windowTitle(), QStringLiteral("Lunavel!"));
        for (const char* name : {"Btn_OpenSysPrefs", "Btn_SaveItems"}) {
            const QPushButton& button = Button(name);
            // sizeHint() is the width the caption needs in the current font and style, while
            // width() is what the layout gives. Equal still fits; a hint of 181 for Btn_SaveItems,
            // which is 180 wide, would fail.
            EXPECT_LE(button.sizeHint().width(), button.width()) << name << " clips its caption";
        }
    }
}

// In a session whose compositor lets no program minimise another's windows (mutter's), a note
// above the hide boxes says so, in the interface language, rather than a message at each login;
// where Xwayland runs, it says that X11 programs are hidden all the same.
TEST_F(Window1Test, ANoteBesideTheHideBoxesSaysWhatTheSessionCannotHide) {
    const WaylandSession session(WaylandSession::Compositor::Mutter, home_);
    // An empty text means the session runs. Otherwise it holds the reason, and the test is
    // reported as skipped with it instead of failing.
    if (!session.unavailable().empty()) {
        GTEST_SKIP() << session.unavailable();
    }
    home_.setEnv("WAYLAND_DISPLAY", session.waylandDisplay());
    struct Case {
        const char* locale;
        bool x11;
        QString note;
    };
    // Both languages with and without X11. The X11 flag changes the sentence itself, from no
    // hiding at all to hiding of X11 programs only.
    const Case cases[] = {
        {"fr_FR.UTF-8", false,
         QStringLiteral("Le masquage n'est pas disponible dans cette session : le compositeur ne "
                        "permet à aucun programme de réduire les fenêtres d'un autre.")},
        {"en_GB.UTF-8", false,
         QStringLiteral("Hiding is not available in this session: the compositor lets no "
                        "program minimise the windows of another.")},
        {"fr_FR.UTF-8", true,
         QStringLiteral("Seuls les programmes X11 sont masqués dans cette session : le "
                        "compositeur ne permet à aucun programme de réduire les fenêtres d'un "
                        "autre.")},
        {"en_GB.UTF-8", true,
         QStringLiteral("Only X11 programs are hidden in this session: the compositor lets no "
                        "program minimise the windows of another.")},
    };
    WriteItems("");
    for (const auto& [locale, x11, note] : cases) {
        SCOPED_TRACE(std::string(locale) + (x11 ? " with Xwayland" : ""));
        // Set anew in each round, before Start, because the value from the round before would
        // otherwise remain. Without X11 the variable gets no value, so no X display is announced
        // to the window.
        home_.setEnv("DISPLAY", x11 ? std::optional(session.x11Display()) : std::nullopt);
        delete &Window1::Instance();
        SetLocale(locale);
        Start();
        const auto& label = *Window1::Instance().findChild<QLabel*>("Label_HidingNote");
        // The note may appear only some time after Start, so the event loop runs for up to 15
        // seconds until it does. isHidden() looks at the label's own state; isVisible() would also
        // be false whenever the window around it is not shown.
        EXPECT_TRUE(QTest::qWaitFor([&label] { return !label.isHidden(); }, 15000));
        EXPECT_EQ(label.text(), note);
        EXPECT_TRUE(Window1::Instance().findChild<QPushButton*>("Btn_TurnOnHiding")->isHidden());
        // Checked after the wait, so that the note is among the texts measured. An empty result
        // means that no text is cut off.
        EXPECT_EQ(ClippedTexts(Window1::Instance()), std::vector<std::string>());
    }
}

// The desktop shows Lunavel's own icon for its windows and matches them to its desktop entry.
TEST_F(Window1Test, TheWindowsCarryLunavelsIcon) {
    WriteItems("");
    Start();
    EXPECT_FALSE(Window1::Instance().windowIcon().isNull());
    // Qt expects the entry's name without the .desktop ending here, and on Wayland hands it to the
    // compositor as the application id.
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("Lunavel"));
}

TEST_F(Window1Test, ControlsSitWhereTheLayoutPutsThem) {
    const struct {
        const char* name;
        // Position and size as x, y, width, height within the content area, so the menu bar's
        // height does not shift them. BevelButton1 starts at 20 and is 23 wide, so BevelButton2
        // touches it at 43. The list ends at 20 + 660 = 680, as do Label3 (161 + 519) and
        // Btn_SaveItems (500 + 180).
        QRect geometry;
        bool enabled;
    } layout[] = {
        {"Label1", {20, 20, 169, 20}, true},
        {"Label2", {20, 40, 560, 20}, true},
        {"ListBox1", {20, 79, 660, 200}, true},
        {"BevelButton1", {20, 280, 23, 22}, true},
        {"BevelButton2", {43, 280, 23, 22}, false},
        {"BevelButton3", {74, 280, 23, 22}, false},
        {"BevelButton4", {97, 280, 23, 22}, false},
        {"BevelButton5", {128, 280, 23, 22}, false},
        {"Label3", {161, 280, 519, 34}, true},
        {"Btn_OpenSysPrefs", {20, 340, 200, 20}, true},
        {"Btn_SaveItems", {500, 340, 180, 20}, false},
    };
    // One row is loaded so that the disabled buttons in the table mean something: a row that is
    // merely present, with no press and no change, enables neither BevelButton2 to BevelButton5
    // nor saving.
    WriteItems("<app appname=\"A\" path=\"/nowhere/A.desktop\" masked=\"True\" />\n");
    Start();
    ShowWindow();

    Window1& window = Window1::Instance();
    // The controls sit in a content area of 700 by 380 right below the menu bar.
    const auto* menuBar = window.findChild<QMenuBar*>(QStringLiteral("MainMenuBar"));
    ASSERT_NE(menuBar, nullptr);
    EXPECT_EQ(menuBar->geometry(), QRect(0, 0, 700, menuBar->height()));
    EXPECT_GT(menuBar->height(), 0);
    EXPECT_EQ(window.Content().geometry(), QRect(0, menuBar->height(), 700, 380));
    // The menu bar's height depends on font and style, so it is added rather than fixed: a bar of
    // 24 gives a window 404 high.
    EXPECT_EQ(window.size(), QSize(700, menuBar->height() + 380));
    // Equal limits make the size fixed, which is why the window has no maximise button but keeps
    // the minimise one.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    for (const auto& control : layout) {
        const QWidget* widget = FindControl(window, QString::fromLatin1(control.name));
        ASSERT_NE(widget, nullptr) << control.name;
        // geometry() is relative to the parent, so the numbers in the table hold only if the
        // parent is the content area.
        EXPECT_EQ(widget->parentWidget(), &window.Content()) << control.name;
        EXPECT_EQ(widget->geometry(), control.geometry) << control.name;
        EXPECT_EQ(widget->isEnabled(), control.enabled) << control.name;
        EXPECT_TRUE(widget->toolTip().isEmpty()) << control.name;
    }
    EXPECT_TRUE(FindControl<QLabel>(window, QStringLiteral("Label1"))->font().bold());
    // pixelSize() is -1 for a font sized in points, so this also requires the size to be set in
    // pixels.
    EXPECT_EQ(FindControl<QLabel>(window, QStringLiteral("Label3"))->font().pixelSize(), 12);
}

// In a font with taller lines than the layout was drawn for, in either language, every text
// still shows whole.
TEST_F(Window1Test, EveryTextShowsWholeInTallerFonts) {
    WriteItems("");
    InEachTallerFont([&](const QString& family) {
        for (const char* locale : {"fr_FR.UTF-8", "en_GB.UTF-8"}) {
            SCOPED_TRACE(family.toStdString() + ", " + locale);
            delete &Window1::Instance();
            SetLocale(locale);
            Start();
            ShowWindow();
            const auto* label = FindControl<QLabel>(Window1::Instance(), QStringLiteral("Label3"));
            // fontInfo() tells the font really in use, not the one asked for. If Qt had
            // substituted another family, the check below could pass without any taller lines. The
            // match is on the start of the name because Qt may append the foundry. A failure here
            // leaves only this call of the lambda.
            ASSERT_TRUE(label->fontInfo().family().startsWith(family))
                << label->fontInfo().family().toStdString();
            EXPECT_EQ(ClippedTexts(Window1::Instance()), std::vector<std::string>());
        }
    });
}

TEST_F(Window1Test, ColumnsShareTheListWidthWithOrWithoutScrollBar) {
    WriteItems("");
    Start();
    ShowWindow();
    QTreeWidget& list = List();
    QHeaderView& heading = *list.header();

    // One row fits into the list's height of 200; forty do not and bring up the vertical scroll
    // bar.
    for (const int rows : {1, 40}) {
        SCOPED_TRACE(rows);
        AddRows(rows);
        // The view lays its rows out later, from the event loop.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return list.verticalScrollBar()->isVisible() == (rows == 40); }));
        // Lets pending resize events reach the heading before its sections are measured.
        QApplication::processEvents();
        const int width = list.viewport()->width();
        EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
        // Integer division rounds down and the last column takes the rest: a viewport 657 wide
        // gives 328, 229 and 100. The sum therefore always equals the viewport's width, and no
        // horizontal scroll bar is needed.
        EXPECT_EQ(heading.sectionSize(0), width * 50 / 100);
        EXPECT_EQ(heading.sectionSize(1), width * 35 / 100);
        EXPECT_EQ(heading.sectionSize(0) + heading.sectionSize(1) + heading.sectionSize(2), width);
        for (int section = 0; section < 3; ++section) {
            // Interactive is the mode in which a person can drag a column's edge; any other mode
            // passes.
            EXPECT_NE(heading.sectionResizeMode(section), QHeaderView::Interactive);
        }
        EXPECT_FALSE(heading.sectionsMovable());
        EXPECT_FALSE(heading.sectionsClickable());
    }
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_TRUE(list.dragEnabled());
}

TEST_F(Window1Test, PressingACellEnablesRemovalForGood) {
    WriteItems("");
    Start();
    ShowWindow();
    QPushButton& remove = Button("BevelButton2");
    AddRows(2);
    EXPECT_FALSE(remove.isEnabled());

    // Aimed at the type column, away from the hide box, so that the press reaches the list as an
    // ordinary cell press.
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, CellCentre(1, kTypeColumn));

    EXPECT_TRUE(remove.isEnabled());
    EXPECT_EQ(List().currentItem(), List().topLevelItem(1));
    // Clearing the selection keeps the current item, so removal must stay enabled even though no
    // row is highlighted.
    List().clearSelection();
    EXPECT_TRUE(remove.isEnabled());
    // Selecting a row is no change to the list: it still counts as saved, and the save button
    // stays off.
    EXPECT_TRUE(App::Instance().SavedChange());
    EXPECT_FALSE(Button("Btn_SaveItems").isEnabled());
}

TEST_F(Window1Test, TogglingAHideBoxMarksTheListUnsaved) {
    WriteItems("<app appname=\"A\" path=\"/nowhere/A.desktop\" />\n"
               "<app appname=\"B\" path=\"/nowhere/B.desktop\" />\n");
    Start();
    ShowWindow();
    // Loading must not count as a change, or the false value expected after the click would prove
    // nothing.
    ASSERT_TRUE(App::Instance().SavedChange());

    // The click has to land on the box itself; elsewhere in the cell it would select the row
    // without toggling anything.
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, HideBoxCentre(1));
    EXPECT_EQ(List().topLevelItem(1)->checkState(kHideColumn), Qt::Checked);
    EXPECT_FALSE(App::Instance().SavedChange());
    EXPECT_TRUE(Button("Btn_SaveItems").isEnabled());

    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, HideBoxCentre(1));
    EXPECT_EQ(List().topLevelItem(1)->checkState(kHideColumn), Qt::Unchecked);
    // The box is back at its loaded state, yet the list stays unsaved: a toggle marks it, and
    // undoing the toggle does not take the mark away.
    EXPECT_FALSE(App::Instance().SavedChange());
    EXPECT_TRUE(Button("Btn_SaveItems").isEnabled());
    // Row 0 was never clicked, and its entry has no masked attribute, which reads as false.
    EXPECT_EQ(ItemRecordsFromRows(List()).at(0).masked, false);
}

// Qt gives a press on a check box to the box alone, not to the list's own press handling.
TEST_F(Window1Test, PressingAHideBoxEnablesRemovalToo) {
    WriteItems("");
    Start();
    ShowWindow();
    AddRows(2);

    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, HideBoxCentre(1));

    // Shows that the press really hit the box, so that the enabled button below is not owed to an
    // ordinary cell press.
    EXPECT_EQ(List().topLevelItem(1)->checkState(kHideColumn), Qt::Checked);
    EXPECT_TRUE(Button("BevelButton2").isEnabled());
}

// A file manager cannot tell applications apart while dragging, so any local file is taken and
// the drop sorts them out.
TEST_F(Window1Test, TheListAcceptsDragsThatCarryLocalFiles) {
    const auto apps = home_.root() / "apps";
    WriteDesktopEntry(apps / "editor.desktop", "true");
    WriteScript(apps / "tool.AppImage", "exit 0");
    WriteFile(apps / "notes.txt", "text");
    WriteFile(apps / "link.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.org\n");
    // The link's target is its own name, so following it never arrives anywhere and fails with an
    // error.
    std::filesystem::create_directory_symlink("loop", apps / "loop");
    // An otherwise ordinary entry whose working folder is that link. Resolving the folder fails,
    // and the drag must be accepted regardless.
    WriteDesktopEntry(apps / "looping.desktop", "true", "Path=" + (apps / "loop").string() + "\n");
    const auto local = [](const std::filesystem::path& path) {
        return QUrl::fromLocalFile(QString::fromStdString(path.string()));
    };
    const struct {
        const char* what;
        QList<QUrl> urls;
        // True as soon as one address is a local file, whatever else is carried. The file need not
        // exist or be an application: the folder and the missing gone.desktop are accepted, while
        // a web address alone is refused.
        bool accepted;
    } drags[] = {
        {"desktop entry", {local(apps / "editor.desktop")}, true},
        {"executable", {local(apps / "tool.AppImage")}, true},
        {"two applications", {local(apps / "editor.desktop"), local(apps / "tool.AppImage")}, true},
        {"application and text", {local(apps / "editor.desktop"), local(apps / "notes.txt")}, true},
        {"link entry", {local(apps / "link.desktop")}, true},
        {"entry whose folder loops", {local(apps / "looping.desktop")}, true},
        {"folder", {local(apps)}, true},
        {"missing file", {local(apps / "gone.desktop")}, true},
        {"web address and a file",
         {QUrl(QStringLiteral("https://example.org/app.desktop")), local(apps / "notes.txt")},
         true},
        {"web address", {QUrl(QStringLiteral("https://example.org/app.desktop"))}, false},
        {"no files", {}, false},
    };
    Start();
    ShowWindow();
    QWidget& target = *List().viewport();
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.what);
        QMimeData data;
        data.setUrls(drag.urls);
        // Gives the drag without files some other content, so that it is refused for lacking
        // addresses and not for being empty.
        if (drag.urls.isEmpty()) {
            data.setText(QStringLiteral("plain text"));
        }
        QDragEnterEvent enter(target.rect().center(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&target, &enter);
        EXPECT_EQ(enter.isAccepted(), drag.accepted);
        // A drag sends moves after the enter, and each has its own accepted state, so taking the
        // enter alone would not be enough for a drop. sendEvent() returns once the event is
        // handled, so the answer can be read at once.
        QDragMoveEvent move(target.rect().center(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&target, &move);
        EXPECT_EQ(move.isAccepted(), drag.accepted);
    }
}

} // namespace
} // namespace lunavel
