// SPDX-License-Identifier: GPL-3.0-or-later
// The list, the menu bar, the About box and the update check in the real main window on a private
// X server with a window manager, driven by real X input (xdotool). The web site is opened through
// a recording xdg-open first on PATH.
#include "about_box.h"
#include "app.h"
#include "controls.h"
#include "item_file.h"
#include "main_menu_bar.h"
#include "mainwindow/application_picker.h"
#include "mainwindow/command_dialog.h"
#include "mainwindow/item_list.h"
#include "mainwindow/item_list_box.h"
#include "mainwindow/window1.h"
#include "plain_message_box.h"
#include "support/fixtures.h"
#include "support/http_server.h"
#include "support/interface_language.h"
#include "support/list_boxes.h"
#include "support/modal.h"
#include "support/x_session.h"
#include "wizard/window2.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sstream>

namespace lunavel {
namespace {

using namespace lunavel::test;
using namespace std::chrono_literals;

// Where the recording xdg-open writes "<pid> <address>", one line per run.
std::filesystem::path gOpenedRecord;

// The X server and window manager of the test process.
XSession* gSession = nullptr;

const QByteArray kVersionPath = "/auto-update/lnv!/version.txt";

void Xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "/usr/bin/xdotool");
    const ProgramOutput run = RunProgram(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
}

void MovePointerTo(const QWidget& widget, QPoint local) {
    const QPoint global = widget.mapToGlobal(local);
    Xdotool({"mousemove", std::to_string(global.x()), std::to_string(global.y())});
}

// The addresses that the recording xdg-open was asked to open, in order.
std::vector<std::string> OpenedAddresses() {
    std::istringstream lines(ReadFile(gOpenedRecord));
    std::vector<std::string> addresses;
    for (std::string line; std::getline(lines, line);) {
        addresses.push_back(line.substr(line.find(' ') + 1));
    }
    return addresses;
}

bool WaitForOpened(std::size_t count) {
    return QTest::qWaitFor([&] { return OpenedAddresses().size() >= count; }, 10000);
}

// Calls `step` from the event loop, also from one that a modal dialog or the update check runs,
// until it returns true.
class Stepper : public QObject {
public:
    explicit Stepper(std::function<bool()> step) : step_(std::move(step)) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            timer_.stop();
            if (!step_()) {
                timer_.start();
            }
        });
        timer_.start(20);
    }
    bool done() const { return !timer_.isActive(); }

private:
    std::function<bool()> step_;
    QTimer timer_;
};

// Presses Return, as a person does, on the next message box once it is active, keeping what it
// showed in `answer`.
class ReturnToMessage : public Stepper {
public:
    explicit ReturnToMessage(std::optional<ModalRecord>& answer)
        : Stepper([&answer] {
              auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
              if (box == nullptr || !box->isActiveWindow()) {
                  return false;
              }
              answer = RecordModal(*box);
              Xdotool({"key", "Return"});
              return true;
          }) {}
};

class MainWindowOnScreen : public ::testing::Test {
protected:
    MainWindowOnScreen() {
        std::filesystem::remove(gOpenedRecord);
        Window1& window = Window1::Instance();
        window.show();
        window.activateWindow();
    }
    ~MainWindowOnScreen() override { delete &Window1::Instance(); }

    static bool MainWindowActive() {
        return QTest::qWaitForWindowActive(&Window1::Instance(), 10000);
    }
};

// Alt+F opens "Fichier", the arrow keys reach the update item and Return chooses it. While the
// server holds its answer the pointer is busy and a click on the window waits; then the answer
// box comes and Return closes it.
TEST_F(MainWindowOnScreen, TheUpdateItemIsReachedWithTheKeyboardAndAnswers) {
    LocalHttpServer server;
    server.answer(kVersionPath, {HttpAnswer::Kind::Held, HttpResponse(200, "0.9\n")});
    App::Instance().SetUpdateServer({server.base(), 10s});
    ASSERT_TRUE(MainWindowActive());
    QWidget& list = *Window1::Instance().ListBox1().viewport();
    struct PressCounter : QObject {
        int presses = 0;
        bool eventFilter(QObject* /*watched*/, QEvent* event) override {
            presses += event->type() == QEvent::MouseButtonPress;
            return false;
        }
    } counter;
    list.installEventFilter(&counter);

    Xdotool({"key", "alt+f"});
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr && menu->activeAction() != nullptr;
    }));
    EXPECT_EQ(menu->objectName(), QStringLiteral("FileMenu"));
    for (int step = 0; step < 4 && menu->activeAction()->objectName() != "mnuCheckUpdate"; ++step) {
        QAction* before = menu->activeAction();
        Xdotool({"key", "Down"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->activeAction() != before; }));
    }
    ASSERT_EQ(menu->activeAction()->objectName(), QStringLiteral("mnuCheckUpdate"));

    std::optional<Qt::CursorShape> pointerWhileWaiting;
    std::optional<int> pressesWhileWaiting;
    const Stepper whileWaiting([&] {
        if (server.requests().isEmpty()) {
            return false;
        }
        const QCursor* pointer = QGuiApplication::overrideCursor();
        pointerWhileWaiting = pointer ? std::optional(pointer->shape()) : std::nullopt;
        MovePointerTo(list, list.rect().center());
        Xdotool({"click", "1"});
        QTimer::singleShot(300ms, [&] {
            pressesWhileWaiting = counter.presses;
            server.releaseHeld();
        });
        return true;
    });
    std::optional<ModalRecord> answer;
    const ReturnToMessage answering(answer);
    Xdotool({"key", "Return"});

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return answering.done() && QApplication::activeModalWidget() == nullptr; }, 20000));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(pointerWhileWaiting, Qt::WaitCursor);
    EXPECT_EQ(pressesWhileWaiting, 0);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->texts, QStringList{QStringLiteral("Vous avez la dernière version à jour.")});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Control+I opens the About box over the main window; the link turns the pointer into a pointing
// hand and back each time, and every press opens the web site with the box staying open.
TEST_F(MainWindowOnScreen, TheAboutLinkShowsAPointingHandAndOpensTheSite) {
    ASSERT_TRUE(MainWindowActive());
    std::vector<Qt::CursorShape> pointers;
    std::vector<std::string> opened;
    bool stayedOpen = false;
    QString shown;
    const Stepper driving([&] {
        auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isActiveWindow()) {
            return false;
        }
        shown = box->objectName();
        auto* link = FindControl<QLabel>(*box, QStringLiteral("Label_url"));
        const auto pointerBecomes = [&](Qt::CursorShape shape) {
            (void)QTest::qWaitFor([&] { return link->cursor().shape() == shape; }, 5000);
            pointers.push_back(link->cursor().shape());
        };
        for (int round = 0; round < 2; ++round) {
            MovePointerTo(*link, link->rect().center());
            pointerBecomes(Qt::PointingHandCursor);
            MovePointerTo(*box, QPoint(10, 10));
            pointerBecomes(Qt::ArrowCursor);
        }
        MovePointerTo(*link, link->rect().center());
        for (std::size_t press = 1; press <= 2; ++press) {
            Xdotool({"click", "1"});
            (void)WaitForOpened(press);
        }
        opened = OpenedAddresses();
        QTest::qWait(100);
        stayedOpen = box->isVisible();
        box->close();
        return true;
    });

    Xdotool({"key", "ctrl+i"});

    ASSERT_TRUE(QTest::qWaitFor([&] { return driving.done(); }, 30000));
    EXPECT_EQ(shown, QStringLiteral("AboutBox"));
    EXPECT_EQ(pointers, (std::vector{Qt::PointingHandCursor, Qt::ArrowCursor,
                                     Qt::PointingHandCursor, Qt::ArrowCursor}));
    EXPECT_EQ(opened, (std::vector<std::string>{LUNAVEL_WEBSITE_URL, LUNAVEL_WEBSITE_URL}));
    EXPECT_TRUE(stayedOpen);
}

// "Télécharger" opens the web site; the cancel button opens nothing.
TEST_F(MainWindowOnScreen, DownloadOpensTheSiteAndCancelDoesNot) {
    LocalHttpServer server;
    server.answer(kVersionPath, {HttpAnswer::Kind::Bytes, HttpResponse(200, "999.0")});
    App::Instance().SetUpdateServer({server.base(), 10s});

    for (const QString& button : {QStringLiteral("Annuler"), QStringLiteral("Télécharger")}) {
        ModalAnswerer answerer({QStringLiteral("OK"), button});
        App::Instance().MenuBar().Item(u"mnuCheckUpdate")->trigger();
        ASSERT_TRUE(answerer.wait());
        ASSERT_TRUE(answerer.answered()[1].pressed) << button.toStdString();
    }

    ASSERT_TRUE(WaitForOpened(1));
    QTest::qWait(200);
    EXPECT_EQ(OpenedAddresses(), std::vector<std::string>{LUNAVEL_WEBSITE_URL});
}

// Runs xdotool beside the event loop, which goes on meanwhile: a drag runs a loop of its own.
bool XdotoolBesideTheLoop(const QStringList& arguments) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("/usr/bin/xdotool"), arguments);
    return QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 20000) &&
           xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

QString Global(const QWidget& widget, QPoint local) {
    const QPoint global = widget.mapToGlobal(local);
    return QString::number(global.x()) + u' ' + QString::number(global.y());
}

QString RowNames() {
    QString names;
    const QTreeWidget& list = Window1::Instance().ListBox1();
    for (int index = 0; index < list.topLevelItemCount(); ++index) {
        names += list.topLevelItem(index)->text(kNameColumn);
    }
    return names;
}

// A row dragged with the mouse goes where it is dropped, between two rows; Alt+Down then moves it
// with the keyboard, and the Save button writes the new order.
TEST_F(MainWindowOnScreen, RowsAreDraggedAndMovedWithTheKeyboard) {
    WriteFile(std::filesystem::path(std::getenv("HOME")) / ".config/lunavel.xql",
              "<apps><app appname=\"A\" path=\"/a\" /><app appname=\"B\" path=\"/b\" />"
              "<app appname=\"C\" path=\"/c\" masked=\"True\" /></apps>");
    App::Instance().Event_Opening();
    ASSERT_TRUE(MainWindowActive());
    QTreeWidget& list = Window1::Instance().ListBox1();
    QWidget& rows = *list.viewport();
    ASSERT_EQ(RowNames(), QStringLiteral("ABC"));

    const QRect from = list.visualItemRect(list.topLevelItem(2));
    const QRect to = list.visualItemRect(list.topLevelItem(0));
    const QString start = Global(rows, from.center());
    const QStringList drag =
        (QStringLiteral("mousemove ") + start +
         QStringLiteral(" mousedown 1 sleep 0.3 mousemove ") +
         Global(rows, from.center() - QPoint(0, 12)) + QStringLiteral(" sleep 0.3 mousemove ") +
         Global(rows, QPoint(to.center().x(), to.top() + 3)) +
         QStringLiteral(" sleep 0.3 mouseup 1"))
            .split(u' ');
    ASSERT_TRUE(XdotoolBesideTheLoop(drag));
    ASSERT_TRUE(QTest::qWaitFor([] { return RowNames() == QStringLiteral("CAB"); }, 5000))
        << RowNames().toStdString();
    EXPECT_EQ(list.topLevelItem(0)->checkState(kHideColumn), Qt::Checked);

    ASSERT_TRUE(XdotoolBesideTheLoop({QStringLiteral("key"), QStringLiteral("alt+Down")}));
    ASSERT_TRUE(QTest::qWaitFor([] { return RowNames() == QStringLiteral("ACB"); }, 5000))
        << RowNames().toStdString();
    EXPECT_FALSE(App::Instance().SavedChange());

    const QPushButton& save =
        *Window1::Instance().findChild<QPushButton*>(QStringLiteral("Btn_SaveItems"));
    ASSERT_TRUE(
        XdotoolBesideTheLoop((QStringLiteral("mousemove ") + Global(save, save.rect().center()) +
                              QStringLiteral(" click 1"))
                                 .split(u' ')));
    ASSERT_TRUE(QTest::qWaitFor([] { return App::Instance().SavedChange(); }, 5000));
    EXPECT_EQ(ReadItemFile().records.value(),
              (std::vector<ItemRecord>{{"A", "/a", false}, {"C", "/c", true}, {"B", "/b", false}}));
}

// A click on the box before a name switches the item off; a click on the name chooses the row,
// and Enter opens its properties, where the keyboard alone sets a delay and the wait for its
// window; Ctrl+S saves all of it.
TEST_F(MainWindowOnScreen, AnItemIsSwitchedOffByClickAndItsOptionsSetWithTheKeyboard) {
    WriteFile(std::filesystem::path(std::getenv("HOME")) / ".config/lunavel.xql",
              "<apps><app appname=\"A\" path=\"/a\" /><app appname=\"B\" path=\"/b\" /></apps>");
    App::Instance().Event_Opening();
    SetInterfaceFrench(true);
    ASSERT_TRUE(MainWindowActive());
    QTreeWidget& list = Window1::Instance().ListBox1();

    MovePointerTo(*list.viewport(), BoxCentreIn(list, 1, kNameColumn));
    Xdotool({"click", "1"});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return list.topLevelItem(1)->checkState(kNameColumn) == Qt::Unchecked; }, 5000));
    EXPECT_EQ(list.topLevelItem(0)->checkState(kNameColumn), Qt::Checked);
    EXPECT_FALSE(App::Instance().SavedChange());

    const Stepper setting([] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || dialog->objectName() != QStringLiteral("ItemProperties") ||
            !dialog->isActiveWindow()) {
            return false;
        }
        // From the hide box: the delay, then the wait box; Return presses OK.
        Xdotool({"key", "Tab", "ctrl+a"});
        Xdotool({"type", "7"});
        Xdotool({"key", "Tab", "space", "Return"});
        return true;
    });
    const QRect name = list.visualItemRect(list.topLevelItem(1));
    MovePointerTo(*list.viewport(), {name.left() + name.width() / 4, name.center().y()});
    Xdotool({"click", "1"});
    Xdotool({"key", "Return"});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return RecordOfRow(*list.topLevelItem(1)).delaySeconds == 7; }, 20000));
    EXPECT_EQ(list.topLevelItem(1)->checkState(kNameColumn), Qt::Unchecked);
    Xdotool({"key", "ctrl+s"});
    ASSERT_TRUE(QTest::qWaitFor([] { return App::Instance().SavedChange(); }, 5000));
    ItemRecord b{"B", "/b"};
    b.enabled = false;
    b.delaySeconds = 7;
    b.waitForWindow = true;
    EXPECT_EQ(ReadItemFile().records.value(), (std::vector<ItemRecord>{{"A", "/a"}, b}));
}

// With the keyboard alone, in each language: Delete with no row chosen says to choose one first,
// Down chooses the first row, Delete removes it and Ctrl+S saves.
TEST_F(MainWindowOnScreen, TheKeyboardAloneRemovesARowInBothLanguages) {
    const std::filesystem::path itemFile =
        std::filesystem::path(std::getenv("HOME")) / ".config/lunavel.xql";
    for (const bool french : {true, false}) {
        SCOPED_TRACE(french ? "French" : "English");
        WriteFile(itemFile, "<apps><app appname=\"A\" path=\"/a\" />"
                            "<app appname=\"B\" path=\"/b\" /></apps>");
        App::Instance().Event_Opening();
        SetInterfaceFrench(french);
        ASSERT_TRUE(MainWindowActive());
        ASSERT_TRUE(Window1::Instance().ListBox1().hasFocus());

        std::optional<ModalRecord> answer;
        const ReturnToMessage answering(answer);
        Xdotool({"key", "Delete"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return answering.done(); }, 10000));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->texts,
                  QStringList{french ? QStringLiteral("Veuillez préalablement "
                                                      "sélectionner un élément.")
                                     : QStringLiteral("Please select an item first.")});

        Xdotool({"key", "Down", "Delete", "ctrl+s"});
        ASSERT_TRUE(QTest::qWaitFor([] { return RowNames() == QStringLiteral("B"); }, 5000))
            << RowNames().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([] { return App::Instance().SavedChange(); }, 5000));
        EXPECT_EQ(ReadItemFile().records.value(), (std::vector<ItemRecord>{{"B", "/b", false}}));
    }
}

// The main window, the wizard, the About box and the messages keep their size: the window manager
// is told so and offers no maximising; a dialog that can be resized is offered it, which shows
// that the test can tell the two apart.
TEST_F(MainWindowOnScreen, TheFixedSizeWindowsCannotBeMaximised) {
    AboutBox about(&Window1::Instance());
    PlainMessageBox message(QMessageBox::Warning, QString(), QStringLiteral("Message"),
                            QMessageBox::Ok, &Window1::Instance());
    CommandDialog resizable(&Window1::Instance());
    const std::vector<std::pair<const char*, QWidget*>> windows{
        {"Window1", &Window1::Instance()}, {"Window2", &Window2::Instance()}, {"AboutBox", &about},
        {"PlainMessageBox", &message},     {"CommandDialog", &resizable},
    };
    for (const auto& [name, window] : windows) {
        window->show();
    }
    for (const auto& [name, window] : windows) {
        SCOPED_TRACE(name);
        const auto id = static_cast<xcb_window_t>(window->winId());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return gSession->allowsAction(id, "_NET_WM_ACTION_CLOSE"); }, 10000));
        const bool fixed = window != &resizable;
        EXPECT_EQ(gSession->fixedSize(id), fixed);
        EXPECT_EQ(gSession->allowsAction(id, "_NET_WM_ACTION_RESIZE"), !fixed);
        EXPECT_EQ(gSession->allowsAction(id, "_NET_WM_ACTION_MAXIMIZE_HORZ"), !fixed);
        EXPECT_EQ(gSession->allowsAction(id, "_NET_WM_ACTION_MAXIMIZE_VERT"), !fixed);
    }
    Window2::Instance().hide();
}

// "+", then Alt+M for a command, its name and its line typed, Return: the list holds the command,
// whose entry runs the words as they were typed.
TEST_F(MainWindowOnScreen, ACommandIsAddedWithTheKeyboard) {
    WriteFile(std::filesystem::path(std::getenv("HOME")) / ".config/lunavel.xql",
              "<apps><app appname=\"A\" path=\"/a\" /></apps>");
    App::Instance().Event_Opening();
    SetInterfaceFrench(true);
    ASSERT_TRUE(MainWindowActive());
    const Stepper picking([] {
        auto* picker = qobject_cast<ApplicationPicker*>(QApplication::activeModalWidget());
        if (picker == nullptr || !picker->isActiveWindow()) {
            return false;
        }
        Xdotool({"key", "alt+m"});
        return true;
    });
    const Stepper typing([] {
        auto* dialog = qobject_cast<CommandDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isActiveWindow()) {
            return false;
        }
        Xdotool({"type", "Sync"});
        Xdotool({"key", "Tab"});
        Xdotool({"type", R"(true "a b" $x;y)"});
        Xdotool({"key", "Return"});
        return true;
    });
    const QPushButton& plus =
        *Window1::Instance().findChild<QPushButton*>(QStringLiteral("BevelButton1"));
    MovePointerTo(plus, plus.rect().center());
    Xdotool({"click", "1"});

    ASSERT_TRUE(QTest::qWaitFor([] { return RowNames() == QStringLiteral("ASync"); }, 20000))
        << RowNames().toStdString();
    const QTreeWidgetItem& row = *Window1::Instance().ListBox1().topLevelItem(1);
    EXPECT_EQ(row.text(kTypeColumn), QStringLiteral("Commande"));
    EXPECT_EQ(ReadFile(UnescapeStoredPath(StoredPathOfRow(row).toStdString())),
              "[Desktop Entry]\nType=Application\nName=Sync\n"
              R"(Exec="true" "a b" "\\$x;y")"
              "\n");
}

} // namespace
} // namespace lunavel

// One private X server for the test process, with the application object on it. The recording
// xdg-open is first on PATH before Qt looks for a browser, which it does once per process.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    lunavel::test::TempHome home;
    lunavel::test::XSession session;
    lunavel::gSession = &session;
    home.setEnv("DISPLAY", session.display());
    home.setEnv("QT_QPA_PLATFORM", "xcb");
    const std::filesystem::path bin = home.root() / "bin";
    lunavel::gOpenedRecord = home.root() / "opened";
    lunavel::test::WriteMarkerScript(bin / "xdg-open", lunavel::gOpenedRecord);
    home.setEnv("PATH", bin.string() + ":" + std::getenv("PATH"));
    lunavel::App app(argc, argv);
    lunavel::test::SetInterfaceFrench(true);
    return RUN_ALL_TESTS();
}
