#include "app.h"
#include "mainwindow/window1.h"

#include <QTimer>
#include <csignal>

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
    // Programs that Lunavel opens are never waited for: the kernel reaps them, so none lingers
    // as a zombie. Launches reset this disposition for the programs themselves.
    std::signal(SIGCHLD, SIG_IGN);
    lunavel::App app(argc, argv);
    lunavel::Window1& window = lunavel::Window1::Instance();
    app.Event_Opening();
    QuitAfterFirstPaint quitter;
    if (app.arguments().contains(QStringLiteral("--quit-after-show"))) {
        window.installEventFilter(&quitter);
    }
    window.show();
    return app.exec();
}
