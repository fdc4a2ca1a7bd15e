#include "app.h"
#include "mainwindow/window1.h"

#include <QTimer>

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
