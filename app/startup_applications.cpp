#include "startup_applications.h"

#include "app.h"
#include "plain_message_box.h"
#include "system_services.h"

namespace lunavel {

void OpenStartupApplications(QWidget* parent) {
    const Status opened =
        OpenLoginItemsSettings([](pid_t tool) { App::Instance().ReapWhenEnded(tool); });
    if (opened) {
        return;
    }
    const bool french = App::Instance().LangFR;
    PlainMessageBox message(
        QMessageBox::Warning, QString(),
        french ? QStringLiteral("Les applications au démarrage n'ont pas pu être ouvertes.")
               : QStringLiteral("Startup Applications could not be opened."),
        QMessageBox::Ok, parent);
    message.setInformativeText(QString::fromStdString(opened.error()));
    message.exec();
}

} // namespace lunavel
