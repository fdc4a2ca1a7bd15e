#include "app.h"

namespace lunavel {

App::App(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Lunavel"));
    setApplicationDisplayName(QStringLiteral("Lunavel!"));
    setApplicationVersion(QStringLiteral("1.1.1"));
}

} // namespace lunavel
