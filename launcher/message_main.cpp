// SPDX-License-Identifier: GPL-3.0-or-later
// Shows one of the launcher's messages in a modal box, so that the launcher itself never loads Qt.
#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        return 2;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("LNVLauncher"), QString::fromUtf8(argv[1]),
                    QMessageBox::Ok);
    // The text holds paths from the item file and desktop entries: markup in them could load a
    // picture from any file, or show a fake headline or link.
    box.setTextFormat(Qt::PlainText);
    box.setObjectName(QStringLiteral("LauncherMessage"));
    box.exec();
    return 0;
}
