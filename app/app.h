#pragma once

#include <QApplication>

namespace lunavel {

// The application object of Lunavel: one per run, created before any window.
class App : public QApplication {
    Q_OBJECT

public:
    App(int& argc, char** argv);

    // The running App; only valid while one exists.
    static App& Instance() { return *static_cast<App*>(QCoreApplication::instance()); }

    // Interface language, fixed once at start: French when true.
    bool LangFR = true;
    // True while the main list holds no edit that has not been saved.
    bool SavedChange = true;
};

} // namespace lunavel
