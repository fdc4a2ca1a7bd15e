// SPDX-License-Identifier: GPL-3.0-or-later
#include "app.h"
#include "command_line.h"
#include "mainwindow/item_list_box.h"
#include "mainwindow/window1.h"
#include "single_instance.h"
#include "text.h"

#include <QDBusConnection>
#include <QTimer>
#include <cstdio>
#include <fontconfig/fontconfig.h>
#include <thread>

namespace {

// Quits once the main window has been painted: lets the start-up benchmark time a whole start.
class QuitAfterFirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (const auto status = lunavel::AnswerCommandLine(argc, argv)) {
        return *status;
    }
    // Before the application object, which costs a connection to the display: a second start
    // only asks the first to come forward, and ends.
    lunavel::InstanceClaim claim =
        lunavel::ClaimSession(lunavel::InstanceSocketPath(lunavel::SessionPlace::Current()));
    if (claim.kind == lunavel::InstanceClaim::Kind::Forwarded) {
        return 0;
    }
    if (claim.kind == lunavel::InstanceClaim::Kind::Unguarded) {
        std::fprintf(stderr, "lunavel: %s; another lunavel may open in this session\n",
                     lunavel::EscapeControls(claim.error).c_str());
    }
    // Two steps that the window waits for are taken on the other core while Qt connects to the
    // display and builds the window: reading the font configuration, which its first text needs,
    // and connecting to the session bus, where its menu bar asks for a global menu.
    std::jthread fonts([] { FcInit(); });
    lunavel::App app(argc, argv);
    std::jthread bus([] { QDBusConnection::sessionBus(); });
    lunavel::InstanceServer server(std::move(claim), [&app] { app.ComeForward(); });
    fonts.join();
    lunavel::Window1& window = lunavel::Window1::Instance();
    bus.join();
    app.Event_Opening();
    QuitAfterFirstPaint quitter;
    if (app.arguments().contains(QStringLiteral("--quit-after-show"))) {
        window.installEventFilter(&quitter);
    }
    window.show();
    // While the window manager maps the window, on the other core, the icons that its first
    // paint shows are made ready.
    window.ListBox1().PrepareIconsInView();
    return app.exec();
}
