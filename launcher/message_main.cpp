// Shows one of the launcher's messages in a modal box, so that the launcher itself never loads Qt.
#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        return 2;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("LNVLauncher"),
                    QString::fromLocal8Bit(argv[1]), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("LauncherMessage"));
    box.exec();
    return 0;
}
