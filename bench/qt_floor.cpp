// SPDX-License-Identifier: GPL-3.0-or-later
// The least a Qt Widgets program does before its first paint: one window with one label. The
// first-paint benchmark shows it beside lunavel, so that what lunavel adds can be told apart from
// what the toolkit costs.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("Open at Login"));
    window.resize(700, 420);
    window.show();
    return QApplication::exec();
}
