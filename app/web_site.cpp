// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_site.h"

#include "plain_message_box.h"

#include <QCoreApplication>
#include <QDesktopServices>

namespace lunavel {
namespace {

// Hands the address fixed at build time to the desktop and warns only if that fails; the class
// gives the warning its translation context.
class WebSiteTexts {
    Q_DECLARE_TR_FUNCTIONS(WebSite)
};

} // namespace

QUrl WebSite() {
    return QUrl(QStringLiteral(LUNAVEL_WEBSITE_URL));
}

void OpenWebSite(QWidget* parent) {
    if (QDesktopServices::openUrl(WebSite())) {
        return;
    }
    PlainMessageBox message(QMessageBox::Warning, QString(),
                            WebSiteTexts::tr("The web site could not be opened."), QMessageBox::Ok,
                            parent);
    message.setObjectName(QStringLiteral("WebSiteNotOpened"));
    // Shows the address, so that it can still be opened by hand.
    message.setInformativeText(WebSite().toString());
    message.exec();
}

} // namespace lunavel
