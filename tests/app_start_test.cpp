// SPDX-License-Identifier: GPL-3.0-or-later
#include "app.h"
#include "controls.h"
#include "locale_probe.h"
#include "mainwindow/item_list.h"
#include "mainwindow/item_list_box.h"
#include "mainwindow/window1.h"
#include "pictures.h"
#include "support/app_fixture.h"
#include "support/interface_language.h"
#include "texts.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <sys/stat.h>

namespace lunavel {
namespace {

using namespace lunavel::test;

// Starts the application in a temporary home and checks what the user then meets: the list's rows,
// the wizard, messages and the interface language. A test first writes its item file, desktop
// entries and environment, then calls Start(), and only then reads the list and the window,
// because starting is what loads that state. Where modal messages matter, a ModalAnswerer is built
// before Start() so that it can answer and record those raised during the start. Checks on
// painting or on work that follows the first paint also show the window and let the event loop
// run.
class StartTest : public AppStart {};

// Equal cache keys mean shared icon data, not merely equal pixels. The test relies on NamedPicture
// giving the same shared picture at each call; a second copy loaded from the same image would not
// match.
bool ShowsCross(const QTreeWidgetItem& row) {
    return row.icon(kNameColumn).cacheKey() == NamedPicture(QStringLiteral("cross")).cacheKey();
}

// Reads near the middle, away from edges that scaling may blend. QIcon may return a smaller pixmap
// than asked for; if (8, 8) falls outside it, the colour is invalid and equals no real one.
QColor CentreColour(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().pixelColor(8, 8);
}

// The icons that the list's rows show when the list is painted for the first time.
class FirstPaintIcons : public QObject {
public:
    explicit FirstPaintIcons(QTreeWidget& list) : list_(list) {
        // An item view paints its rows on its viewport, so a filter on the list itself would miss
        // that paint event.
        list.viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter runs before the viewport handles the event, so these are the icons about to
        // be drawn. Later paints are ignored, or icons that arrived late would hide a blank first
        // paint.
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            for (int index = 0; index < list_.topLevelItemCount(); ++index) {
                // The copy keeps the icon of this moment, even if the row is given another one
                // afterwards.
                icons_.append(list_.topLevelItem(index)->icon(kNameColumn));
            }
        }
        return QObject::eventFilter(watched, event);
    }

    bool painted() const { return painted_; }
    const QList<QIcon>& icons() const { return icons_; }

private:
    QTreeWidget& list_;
    bool painted_ = false;
    QList<QIcon> icons_;
};

// The three rows cover an entry with its own icon, a script whose name holds a space, and a path
// with no file behind it, which must keep its row.
TEST_F(StartTest, ItemFileFillsTheListInFileOrderWithoutWizard) {
    const auto apps = home_.root() / "apps";
    const auto iconFile = home_.root() / "red.png";
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(iconFile.string())));
    WriteDesktopEntry(apps / "editor.desktop", "true", "Icon=" + iconFile.string() + "\n");
    WriteScript(apps / "My Tool.sh", "exit 0");
    const std::string toolTag = (apps / "My\\ Tool.sh").string();
    WriteItems("<app appname=\"Éditeur\" path=\"" + (apps / "editor.desktop").string() +
               "\" masked=\"True\" />\n"
               "<app appname=\"My Tool\" path=\"" +
               toolTag +
               "\" />\n"
               "<app appname=\"Gone\" path=\"" +
               (apps / "gone.desktop").string() + "\" masked=\"False\" />\n");
    // No message is expected here; the answerer is present so that an unexpected one is recorded
    // and fails the check below.
    ModalAnswerer answerer(QStringLiteral("OK"));

    Start();

    QTreeWidget& list = List();
    ASSERT_EQ(list.topLevelItemCount(), 3);
    const struct {
        QString name;
        std::string tag;
        Qt::CheckState hide;
    } expected[] = {
        {QStringLiteral("Éditeur"), (apps / "editor.desktop").string(), Qt::Checked},
        {QStringLiteral("My Tool"), toolTag, Qt::Unchecked},
        {QStringLiteral("Gone"), (apps / "gone.desktop").string(), Qt::Unchecked},
    };
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        const QTreeWidgetItem& row = *list.topLevelItem(index);
        EXPECT_EQ(row.text(kNameColumn), expected[index].name);
        EXPECT_EQ(row.text(kTypeColumn), QStringLiteral("Application"));
        EXPECT_EQ(StoredPathOfRow(row).toStdString(), expected[index].tag);
        EXPECT_EQ(row.checkState(kHideColumn), expected[index].hide);
    }
    // The first paint shows the icons already, not a blank in their place.
    FirstPaintIcons firstPaint(list);
    // The filter must be in place before the window is shown, and the paint itself arrives only
    // while the wait below runs the event loop.
    Window1::Instance().show();
    ASSERT_TRUE(QTest::qWaitFor([&firstPaint] { return firstPaint.painted(); }));
    ASSERT_EQ(firstPaint.icons().size(), 3);
    EXPECT_EQ(CentreColour(firstPaint.icons()[0]), QColor(Qt::red));
    EXPECT_FALSE(ShowsCross(*list.topLevelItem(0)));
    // A null icon would also pass the check against the cross, so it is ruled out separately.
    EXPECT_FALSE(list.topLevelItem(1)->icon(kNameColumn).isNull());
    EXPECT_FALSE(ShowsCross(*list.topLevelItem(1)));
    EXPECT_TRUE(ShowsCross(*list.topLevelItem(2)));

    EXPECT_FALSE(WizardShown());
    EXPECT_TRUE(answerer.answered().isEmpty());
    // Filling the list from the file must not count as an unsaved change.
    EXPECT_TRUE(App::Instance().SavedChange());
    EXPECT_EQ(ItemRecordsFromRows(list),
              (std::vector<ItemRecord>{{"Éditeur", expected[0].tag, true},
                                       {"My Tool", toolTag, false},
                                       {"Gone", expected[2].tag, false}}));
}

// Opening a FIFO for reading blocks until a writer opens it, and none ever does here. An icon
// loader that opened one, directly or through the SVG's image link, would hang the start.
TEST_F(StartTest, ItemsWhoseIconsAreFifosStillReachTheWindow) {
    const auto apps = home_.root() / "apps";
    const auto fifo = home_.root() / "icon-fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    WriteFile(
        home_.root() / "icon.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
        "<image width=\"16\" height=\"16\" xlink:href=\"" +
            fifo.string() + "\"/></svg>\n");
    WriteDesktopEntry(apps / "fifo.desktop", "true", "Icon=" + fifo.string() + "\n");
    WriteDesktopEntry(apps / "svg.desktop", "true",
                      "Icon=" + (home_.root() / "icon.svg").string() + "\n");
    WriteScript(apps / "tool.sh", "exit 0");
    WriteItems("<app appname=\"FIFO\" path=\"" + (apps / "fifo.desktop").string() + "\" />\n" +
               "<app appname=\"SVG\" path=\"" + (apps / "svg.desktop").string() + "\" />\n" +
               "<app appname=\"Tool\" path=\"" + (apps / "tool.sh").string() + "\" />\n");

    Start();
    Window1::Instance().show();

    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window1::Instance()));
    ASSERT_EQ(List().topLevelItemCount(), 3);
    // The script names no icon, so its row supplies the generic one. The next two checks make sure
    // it is neither the cross nor transparent in the middle, or the comparison in the loop would
    // prove little.
    const QImage generic = List().topLevelItem(2)->icon(kNameColumn).pixmap(16, 16).toImage();
    EXPECT_FALSE(ShowsCross(*List().topLevelItem(2)));
    EXPECT_GT(generic.pixelColor(8, 8).alpha(), 0);
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(List().topLevelItem(index)->icon(kNameColumn).pixmap(16, 16).toImage(), generic);
    }
}

// What can wait for the window's first paint still comes when the window is on screen.
TEST_F(StartTest, AShownWindowMarksTheApplicationsThatTheSessionAlsoStarts) {
    const auto entry = home_.home() / ".local/share/applications/chat.desktop";
    WriteDesktopEntry(entry, "true");
    // The item file names only the entry in the applications folder; this one has the same file
    // name in the autostart folder.
    WriteDesktopEntry(home_.configHome() / "autostart/chat.desktop", "true");
    WriteItems("<app appname=\"Chat\" path=\"" + entry.string() + "\" />\n");

    Start();
    Window1::Instance().show();

    const QTreeWidgetItem& row = *List().topLevelItem(0);
    EXPECT_TRUE(QTest::qWaitFor([&row] { return !row.icon(kTypeColumn).isNull(); }));
    EXPECT_FALSE(row.toolTip(kTypeColumn).isEmpty());
}

// What a killed replace left in the autostart folder, which the session's reader would start,
// goes at the next start, with a list or without one; a live writer's file stays.
TEST_F(StartTest, AStartRemovesWhatDeadWritersLeftInTheAutostartFolder) {
    const pid_t dead = ::fork();
    // _exit ends the child without running the exit handlers and destructors it inherited from the
    // test process.
    if (dead == 0) {
        ::_exit(0);
    }
    // Until it is reaped, an ended child still holds its process number and could pass for a live
    // writer.
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    const auto autostart = home_.configHome() / "autostart";
    // The name carries its writer's process number: for process 4321 it is
    // ".chat.desktop.tmp-4321-1".
    const std::string stale = ".chat.desktop.tmp-" + std::to_string(dead) + "-1";
    const std::string live = ".chat.desktop.tmp-" + std::to_string(::getpid()) + "-2";
    for (const bool withList : {true, false}) {
        SCOPED_TRACE(withList ? "with a list" : "without a list");
        // Both files are written again each round, since the first round's start removes the stale
        // one.
        for (const auto& name : {stale, live}) {
            WriteDesktopEntry(autostart / name, "true");
        }
        std::filesystem::remove(home_.itemFile());
        if (withList) {
            WriteItems("");
        }
        // Dropping the window makes show() a first showing in each round, not a call on a window
        // that is already visible.
        delete &Window1::Instance();
        Start();
        Window1::Instance().show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !std::filesystem::exists(autostart / stale); }));
        // Checked once the stale file is gone, so the sweep has already had its chance to remove
        // this one.
        EXPECT_TRUE(std::filesystem::exists(autostart / live));
    }
}

TEST_F(StartTest, MissingItemFileOpensTheWizardInEnglishOverAnEmptyList) {
    SetLocale("en_GB.UTF-8");

    Start();

    EXPECT_FALSE(App::Instance().LangFR());
    EXPECT_TRUE(WizardShown());
    EXPECT_EQ(List().topLevelItemCount(), 0);
    const QTreeWidgetItem& headings = *List().headerItem();
    EXPECT_EQ(headings.text(0), QStringLiteral("Item"));
    EXPECT_EQ(headings.text(1), QStringLiteral("Type"));
    EXPECT_EQ(headings.text(2), QStringLiteral("Hide"));
    const auto* wizard = Window1::Instance().findChild<QWidget*>(QStringLiteral("Window2"));
    ASSERT_NE(wizard, nullptr);
    const auto* finish = FindControl<QPushButton>(*wizard, QStringLiteral("Btn_Close"));
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->text(), QStringLiteral("Finish"));
    EXPECT_TRUE(App::Instance().SavedChange());
}

// No item file is written, so the wizard opens and the controls of both windows can be looked up.
TEST_F(StartTest, EveryCatalogueRowNamesAControlOfItsWindow) {
    Start();
    ASSERT_TRUE(WizardShown());
    const QWidget& main = Window1::Instance();
    const QWidget* wizard = main.findChild<QWidget*>(QStringLiteral("Window2"));
    ASSERT_NE(wizard, nullptr);

    for (const CatalogueRow& row : Catalogue()) {
        const QString window = QString::fromUtf8(row.window.data(), qsizetype(row.window.size()));
        const QString control =
            QString::fromUtf8(row.control.data(), qsizetype(row.control.size()));
        SCOPED_TRACE((window + QLatin1Char('.') + control).toStdString());
        // Any name other than the main window's falls to the wizard; the assertion below then
        // catches a row that names neither window.
        const QWidget* owner = window == main.objectName() ? &main : wizard;
        ASSERT_EQ(owner->objectName(), window);
        const QWidget* found = FindControl(*owner, control);
        ASSERT_NE(found, nullptr);
        switch (row.property) {
        case TextProperty::Text:
            EXPECT_NE(qobject_cast<const QLabel*>(found), nullptr);
            break;
        case TextProperty::Caption:
            EXPECT_NE(qobject_cast<const QAbstractButton*>(found), nullptr);
            break;
        case TextProperty::ColumnHeadings:
            EXPECT_NE(qobject_cast<const QTreeWidget*>(found), nullptr);
            break;
        case TextProperty::AccessibleName:
            // An accessible name is not tied to one widget class, so the text itself is compared.
            EXPECT_EQ(found->accessibleName(), CatalogueText(row));
            break;
        }
    }
}

// An existing file with no items is a valid empty list, unlike a missing file, which opens the
// wizard.
TEST_F(StartTest, EmptyItemFileGivesAnEmptyListWithoutMessageOrWizard) {
    WriteItems("");
    ModalAnswerer answerer(QStringLiteral("OK"));

    Start();

    EXPECT_EQ(List().topLevelItemCount(), 0);
    EXPECT_FALSE(WizardShown());
    EXPECT_TRUE(answerer.answered().isEmpty());
}

TEST_F(StartTest, MalformedItemFileIsReportedThenTheListIsEmptied) {
    SetLocale("en_GB.UTF-8");
    const std::string broken = "<?xml version=\"1.0\"?>\n<apps><app appname=\"A\"";
    WriteFile(home_.itemFile(), broken);
    // A row put in beforehand shows that the failed read empties the list; otherwise it would be
    // empty anyway.
    AppendItemRows(List(), {{{"Old", "/old"}, kApplicationType}});
    ModalAnswerer answerer(QStringLiteral("OK"));

    Start();

    ASSERT_EQ(answerer.answered().size(), 1);
    const ModalRecord& message = answerer.answered().front();
    EXPECT_EQ(message.className, QStringLiteral("QMessageBox"));
    ASSERT_FALSE(message.texts.isEmpty());
    EXPECT_TRUE(message.texts.front().startsWith(QStringLiteral("XML error: ")))
        << message.texts.front().toStdString();
    EXPECT_GT(message.texts.front().size(), QStringLiteral("XML error: ").size());
    EXPECT_TRUE(message.pressed);
    EXPECT_EQ(List().topLevelItemCount(), 0);
    EXPECT_FALSE(WizardShown());
    // The damaged file must stay byte for byte as it was, so that its content can still be
    // recovered.
    EXPECT_EQ(ReadFile(home_.itemFile()), broken);
}

TEST_F(StartTest, UnreadableItemFileIsReportedInTheUsersLanguage) {
    const struct {
        const char* lang;
        QString begins;
    } cases[] = {
        {"fr_FR.UTF-8", QStringLiteral("Le fichier lunavel.xql n'a pas pu être lu")},
        {"en_GB.UTF-8", QStringLiteral("The file lunavel.xql could not be read")},
    };
    // A folder where the file should be cannot be read as one; markup in its path stays text.
    const auto config = home_.root() / "<img src=\"/dev/zero\">";
    home_.setEnv("XDG_CONFIG_HOME", config.string());
    // This makes lunavel.xql itself a folder. The slashes in the markup split it into nested
    // folders, which are created too.
    std::filesystem::create_directories(config / "lunavel.xql");
    for (const auto& [lang, begins] : cases) {
        SCOPED_TRACE(lang);
        SetLocale(lang);
        ModalAnswerer answerer(QStringLiteral("OK"));

        Start();

        ASSERT_EQ(answerer.answered().size(), 1);
        const QString text = answerer.answered().front().texts.value(0);
        EXPECT_TRUE(text.startsWith(begins)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString((config / "lunavel.xql").string())));
        EXPECT_TRUE(answerer.answered().front().plainText);
        EXPECT_EQ(List().topLevelItemCount(), 0);
        EXPECT_FALSE(WizardShown());
    }
}

// The order is LC_ALL, LC_MESSAGES, LANG, and an empty value counts as unset: with "", "fr_BE" and
// "en_GB", LC_MESSAGES decides and the result is French. French as language or as territory is
// enough, in either case of letters, so "EN_fr" counts.
TEST_F(StartTest, LanguageComesFromTheFirstLocaleVariableSet) {
    const struct {
        std::optional<std::string> lcAll, lcMessages, lang;
        bool french;
    } cases[] = {
        {std::nullopt, std::nullopt, "fr_FR.UTF-8", true},
        {std::nullopt, std::nullopt, "fr_CA", true},
        {std::nullopt, std::nullopt, "en_FR.UTF-8", true},
        {std::nullopt, std::nullopt, "EN_fr", true},
        {std::nullopt, std::nullopt, "en_GB.UTF-8", false},
        {std::nullopt, std::nullopt, "de_DE", false},
        {std::nullopt, std::nullopt, "C", false},
        {std::nullopt, std::nullopt, std::nullopt, false},
        {"en_US.UTF-8", "fr_FR", "fr_FR", false},
        {"", "fr_BE", "en_GB", true},
        {std::nullopt, "", "fr_FR", true},
        {"fr_FR", std::nullopt, "en_GB", true},
    };
    // An empty list keeps the wizard and error messages out of the repeated starts.
    WriteItems("");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lcAll.value_or("-") + " " + c.lcMessages.value_or("-") + " " +
                     c.lang.value_or("-"));
        home_.setEnv("LC_ALL", c.lcAll);
        home_.setEnv("LC_MESSAGES", c.lcMessages);
        home_.setEnv("LANG", c.lang);

        Start();

        EXPECT_EQ(App::Instance().LangFR(), c.french);
        EXPECT_EQ(IsFrenchLocale(LocaleProbe()), c.french);
    }
}

} // namespace
} // namespace lunavel
