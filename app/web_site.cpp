// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_site.h"

#include "plain_message_box.h"

#include <QDesktopServices>

namespace lunavel {

QUrl WebSite() {
    return QUrl(QStringLiteral(LUNAVEL_WEBSITE_URL));
}

void OpenWebSite(QWidget* parent) {
    if (QDesktopServices::openUrl(WebSite())) {
        return;
    }
    PlainMessageBox message(QMessageBox::Warning, QString(),
                            QStringLiteral("Le site web n'a pas pu être ouvert."), QMessageBox::Ok,
                            parent);
    message.setObjectName(QStringLiteral("WebSiteNotOpened"));
    message.setInformativeText(WebSite().toString());
    message.exec();
}

} // namespace lunavel
