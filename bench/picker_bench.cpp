// SPDX-License-Identifier: GPL-3.0-or-later
// How long "+" takes to show the installed applications, run by bench/picker.sh: starts the main
// window on an empty list, then opens the picker as "+" does and prints, in milliseconds, the time
// from the press to its list painted with its icons.
#include "app.h"
#include "mainwindow/application_picker.h"
#include "mainwindow/item_list.h"
#include "mainwindow/item_list_box.h"
#include "mainwindow/window1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QWindow>
#include <cstdio>

namespace {

// Notes the first paint of the picker's list.
class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        painted = painted || event->type() == QEvent::Paint;
        return false;
    }
};

// Runs the event loop until the condition holds; false after ten seconds.
template <typename Condition> bool Await(Condition condition) {
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > 10000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    lunavel::App app(argc, argv);
    app.Event_Opening();
    lunavel::Window1& window = lunavel::Window1::Instance();
    window.show();
    if (!Await([&window] {
            return window.windowHandle() != nullptr && window.windowHandle()->isExposed();
        })) {
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    lunavel::ApplicationPicker picker(&window, lunavel::ListedIdentities(window.ListBox1()));
    FirstPaint paint;
    picker.findChild<QListWidget*>(QStringLiteral("ApplicationList"))
        ->viewport()
        ->installEventFilter(&paint);
    picker.show();
    if (!Await([&paint] { return paint.painted; })) {
        return 1;
    }
    std::printf("%.3f\n", static_cast<double>(clock.nsecsElapsed()) / 1e6);
    return 0;
}
