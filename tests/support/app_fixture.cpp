// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/app_fixture.h"

#include "app.h"
#include "controls.h"
#include "mainwindow/item_list_box.h"
#include "mainwindow/window1.h"
#include "support/interface_language.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

namespace lunavel::test {

// Runs the main program inside a test and reads what its window shows. Construction sets a French
// interface and locale; a test may then change the locale or write items before calling Start(),
// and the static helpers look at the resulting widgets. The destructor deletes the main window so
// that the next test begins with a new one.
AppStart::AppStart() {
    SetInterfaceFrench(true);
    SetLocale("fr_FR.UTF-8");
}

AppStart::~AppStart() {
    delete &Window1::Instance();
}

void AppStart::SetLocale(const std::string& lang) {
    // LC_ALL and LC_MESSAGES outrank LANG, so a value inherited from the caller's shell would
    // override the chosen one.
    home_.setEnv("LC_ALL", std::nullopt);
    home_.setEnv("LC_MESSAGES", std::nullopt);
    home_.setEnv("LANG", lang);
}

void AppStart::WriteItems(const std::string& appsElements) {
    WriteFile(home_.itemFile(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<apps>\n" + appsElements + "</apps>\n");
}

void AppStart::Start() {
    App::Instance().Event_Opening();
}

QTreeWidget& AppStart::List() {
    return Window1::Instance().ListBox1();
}

bool AppStart::WizardShown() {
    const auto windows = QApplication::topLevelWidgets();
    return std::ranges::any_of(windows, [](const QWidget* window) {
        return window->objectName() == QStringLiteral("Window2") && window->isVisible();
    });
}

QString AppStart::ControlText(const char* name) {
    const QWidget* control = FindControl(Window1::Instance(), QString::fromLatin1(name));
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    // A missing control or one of another type yields this text, so a failed comparison names it.
    return QStringLiteral("<no control %1>").arg(QString::fromLatin1(name));
}

} // namespace lunavel::test
