// SPDX-License-Identifier: GPL-3.0-or-later
// The options of an item, in the real dialog: opened by Enter, by "…" and by the row's menu; OK
// keeps them as an edit of the list, Cancel leaves the item as it was.
#include "app.h"
#include "item_file.h"
#include "mainwindow/item_list.h"
#include "support/interface_language.h"
#include "support/window1_fixture.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMetaObject>
#include <QSpinBox>
#include <QTimer>

namespace lunavel {
namespace {

using namespace lunavel::test;

// The values SetOptions enters in the dialog. Rounds that press Cancel and rounds that press OK
// use the same path, so the button alone decides whether they reach the list.
struct Options {
    bool hide;
    int delay;
    bool wait;
};

// Sets the options in the dialog, then presses `button` once the answer has returned.
ModalAnswerer::Answer SetOptions(Options options, const char* button) {
    // Both captures are copies because the answer runs later, once the dialog is up. Of `button`
    // just the pointer is copied, so callers pass a string literal.
    return [options, button](QWidget& modal) {
        auto* hide = modal.findChild<QCheckBox*>(QStringLiteral("PropertyHide"));
        auto* delay = modal.findChild<QSpinBox*>(QStringLiteral("PropertyDelay"));
        auto* wait = modal.findChild<QCheckBox*>(QStringLiteral("PropertyWait"));
        auto* press = modal.findChild<QPushButton*>(QString::fromLatin1(button));
        // A dialog that lacks one of the widgets is closed at once, so it does not stay open
        // waiting for a press, and false reports the failure.
        if (hide == nullptr || delay == nullptr || wait == nullptr || press == nullptr) {
            modal.close();
            return false;
        }
        hide->setChecked(options.hide);
        delay->setValue(options.delay);
        wait->setChecked(options.wait);
        // Queued, so the click closes the dialog from the event loop, after this answer has
        // returned, and not while it still works on the dialog's children.
        QMetaObject::invokeMethod(press, &QPushButton::click, Qt::QueuedConnection);
        return true;
    };
}

// Chooses "Properties…" in the row menu that the keyboard's menu key opens.
void ChooseFromRowMenu(QTreeWidget& list) {
    // The timer must be set before the event is sent: sendEvent delivers at once, and a menu that
    // runs its own loop would hold this function there with nobody to answer it.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || menu->actions().isEmpty()) {
            return;
        }
        // Takes the first action by position, so the row menu has to keep "Properties…" at the
        // top.
        menu->setActiveAction(menu->actions().constFirst());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // The null positions point at no row. The test makes row 1 current first and expects the
    // dialog of B.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, {}, {}, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &event);
}

using ItemProperties = Window1Test;

TEST_F(ItemProperties, EnterTheButtonAndTheRowMenuOpenTheOptionsAndOkKeepsThemAsAnEdit) {
    const struct {
        const char* how;
        std::function<void()> open;
    } ways[] = {
        {"Enter", [] { QTest::keyClick(&List(), Qt::Key_Return); }},
        {"…", [] { Button("BevelButton5").click(); }},
        {"the row's menu", [] { ChooseFromRowMenu(List()); }},
    };
    WriteItems("<app appname=\"A\" path=\"/nowhere/A.desktop\" masked=\"False\" />\n"
               "<app appname=\"B\" path=\"/nowhere/B.desktop\" masked=\"True\" />\n");
    Start();
    ShowWindow();
    EXPECT_FALSE(Button("BevelButton5").isEnabled());
    // Grows to 1, 2 and 3. After the first round hide and wait already have the values OK sets, so
    // the delay is what makes each later OK a real edit.
    int delay = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        List().setFocus();
        List().setCurrentItem(List().topLevelItem(1));
        EXPECT_TRUE(Button("BevelButton5").isEnabled());
        // A copy, since the row's record is compared with it after the dialog has closed.
        const ItemRecord before = RecordOfRow(*List().topLevelItem(1));
        const bool saved = App::Instance().SavedChange();

        // Cancel: nothing changes, not even the unsaved state.
        ModalAnswerer cancel(
            std::vector<ModalAnswerer::Answer>{SetOptions({false, 9, true}, "Btn_Cancel")});
        way.open();
        ASSERT_TRUE(cancel.wait());
        EXPECT_EQ(cancel.answered().front().title, QStringLiteral("Propriétés de B"));
        EXPECT_EQ(RecordOfRow(*List().topLevelItem(1)), before);
        EXPECT_EQ(App::Instance().SavedChange(), saved);

        // The cancelled delay, 9, is never one of these values, so a leak from Cancel would show.
        ++delay;
        ModalAnswerer ok(
            std::vector<ModalAnswerer::Answer>{SetOptions({false, delay, true}, "Btn_OK")});
        way.open();
        ASSERT_TRUE(ok.wait());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return RecordOfRow(*List().topLevelItem(1)).delaySeconds == delay; }));
        const ItemRecord& after = RecordOfRow(*List().topLevelItem(1));
        EXPECT_EQ(after.appname, "B");
        EXPECT_FALSE(after.masked);
        EXPECT_TRUE(after.waitForWindow);
        EXPECT_EQ(List().topLevelItem(1)->checkState(kHideColumn), Qt::Unchecked);
        EXPECT_FALSE(App::Instance().SavedChange());
        EXPECT_EQ(RecordOfRow(*List().topLevelItem(0)), (ItemRecord{"A", "/nowhere/A.desktop"}));
        // Saving here keeps this round's edit from standing in for the unsaved change the next
        // round expects.
        Button("Btn_SaveItems").click();
    }
}

} // namespace
} // namespace lunavel
