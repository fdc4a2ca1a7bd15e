// SPDX-License-Identifier: GPL-3.0-or-later
#include "update_check.h"

#include "helper_programs.h"
#include "plain_message_box.h"
#include "update_fetch.h"
#include "web_site.h"

#include <QFile>
#include <QLibrary>
#include <QPushButton>
#include <algorithm>

namespace lunavel {
namespace {

// Runs the update check from the request to the message box. CheckForUpdate drives it:
// FetchPublishedVersion loads the network module on demand and calls its one function,
// ComparePublishedVersion ranks the answer against the running version, and one of three outcomes
// is shown. A failure at any stage before the comparison travels as a Result whose detail is
// already the text to show. Only the loaded module is kept between checks.
constexpr QLatin1StringView kVersionPath("/auto-update/lnv!/version.txt");
constexpr qsizetype kMaxVersionLength = 32;

// Digits joined by single dots, as "1.10.0".
bool IsVersionNumber(QStringView text) {
    // The length is tested before the split, so an overlong answer is turned down without being
    // cut up; exactly 32 characters still pass.
    if (text.isEmpty() || text.size() > kMaxVersionLength) {
        return false;
    }
    // Plain ASCII digits only: QChar::isDigit would also let through digits of other scripts,
    // which CompareNumbers cannot order by value.
    const auto isDigit = [](QChar character) { return character >= u'0' && character <= u'9'; };
    const auto numbers = text.split(u'.');
    // The split keeps empty parts, so "1..2", ".1" and "1." all fail here. The isEmpty test is
    // needed because all_of is true for an empty range.
    return std::ranges::all_of(numbers, [&](QStringView number) {
        return !number.isEmpty() && std::ranges::all_of(number, isDigit);
    });
}

// Compares two runs of digits as numbers of any length.
int CompareNumbers(QStringView left, QStringView right) {
    // Leading zeros go first so that length can stand for size: "010" becomes "10", and "0"
    // becomes empty, shorter than any other number.
    while (left.startsWith(u'0')) {
        left = left.mid(1);
    }
    while (right.startsWith(u'0')) {
        right = right.mid(1);
    }
    // The longer run is now the larger number: "10" against "9" is two digits against one, so 1.
    // At equal length, character order is numeric order, and nothing is converted that could
    // overflow.
    if (left.size() != right.size()) {
        return left.size() < right.size() ? -1 : 1;
    }
    return left.compare(right);
}

// The request's module, beside the program or among its helpers, loaded at the first check and
// kept: Qt Network, once loaded, cannot be unloaded safely. Null when it is not installed.
FetchVersionText LoadFetchModule() {
    // A failed search or load leaves this unloaded, so the next check tries again.
    static QLibrary module;
    if (!module.isLoaded()) {
        const auto found = FindHelperModule(
            QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(),
            kUpdateFetchModule);
        if (!found) {
            return nullptr;
        }
        module.setFileName(QFile::decodeName(found->c_str()));
        if (!module.load()) {
            return nullptr;
        }
    }
    // Null as well when the module lacks the symbol, so the caller's single null test covers every
    // failure. The cast checks nothing: the module and this side must agree on FetchVersionText.
    return reinterpret_cast<FetchVersionText>(module.resolve(kFetchVersionTextSymbol));
}

void ShowCheckFailed(const QString& reason, QWidget* parent) {
    PlainMessageBox message(QMessageBox::Warning, QString(),
                            UpdateTexts::tr("The check for updates could not be completed."),
                            QMessageBox::Ok, parent);
    message.setObjectName(QStringLiteral("UpdateCheckFailed"));
    message.setInformativeText(reason);
    message.exec();
}

void ShowUpToDate(QWidget* parent) {
    PlainMessageBox message(QMessageBox::NoIcon, QString(),
                            UpdateTexts::tr("You have the latest version."), QMessageBox::Ok,
                            parent);
    message.setObjectName(QStringLiteral("UpToDate"));
    message.exec();
}

void OfferNewerVersion(const QString& published, const QString& running, QWidget* parent) {
    PlainMessageBox version(QMessageBox::NoIcon, QString(), published, QMessageBox::Ok, parent);
    version.setObjectName(QStringLiteral("PublishedVersion"));
    version.exec();

    PlainMessageBox offer(QMessageBox::Information, QString(),
                          UpdateTexts::tr("A newer version (%1) is available.").arg(published),
                          QMessageBox::Cancel, parent);
    offer.setObjectName(QStringLiteral("NewerVersion"));
    offer.setInformativeText(UpdateTexts::tr("You are currently using version %1.").arg(running));
    QPushButton* download = offer.addButton(UpdateTexts::tr("Download"), QMessageBox::AcceptRole);
    offer.setDefaultButton(download);
    offer.exec();
    // Only a click on Download goes on to the web site; any other way out of the box ends the
    // check.
    if (offer.clickedButton() == download) {
        OpenWebSite(parent);
    }
}

} // namespace

UpdateServer BuiltUpdateServer() {
    return {QUrl(QStringLiteral(LUNAVEL_UPDATE_URL)), std::chrono::seconds(10)};
}

QUrl VersionFileUrl(const QUrl& base) {
    QUrl url = base;
    QString path = base.path();
    // kVersionPath brings its own leading slash, so a base path of "/app//" is cut to "/app", and
    // "/" to nothing.
    while (path.endsWith(u'/')) {
        path.chop(1);
    }
    url.setPath(path + kVersionPath);
    return url;
}

std::optional<VersionOrder> ComparePublishedVersion(QStringView published, QStringView running) {
    if (!IsVersionNumber(published) || !IsVersionNumber(running)) {
        return std::nullopt;
    }
    const auto left = published.split(u'.');
    const auto right = running.split(u'.');
    // Runs to the end of the longer version: for "1.2" against "1.2.1" the third round compares 0
    // with 1 and gives Lower, while "1.2" and "1.2.0" come out Equal.
    for (qsizetype index = 0; index < std::max(left.size(), right.size()); ++index) {
        const QStringView zero(u"0");
        const int order = CompareNumbers(index < left.size() ? left[index] : zero,
                                         index < right.size() ? right[index] : zero);
        if (order != 0) {
            return order < 0 ? VersionOrder::Lower : VersionOrder::Higher;
        }
    }
    return VersionOrder::Equal;
}

Result<QString> FetchPublishedVersion(const UpdateServer& server) {
    const FetchVersionText fetch = LoadFetchModule();
    if (fetch == nullptr) {
        return UpdateFailure(ModuleMissingText());
    }
    return fetch(VersionFileUrl(server.base), server.timeout);
}

void CheckForUpdate(const UpdateServer& server, const QString& running, QWidget* parent) {
    const Result<QString> fetched = FetchPublishedVersion(server);
    if (!fetched) {
        ShowCheckFailed(QString::fromStdString(fetched.error().detail), parent);
        return;
    }
    const std::optional<VersionOrder> order = ComparePublishedVersion(*fetched, running);
    if (!order) {
        ShowCheckFailed(NotAVersionText(), parent);
        return;
    }
    // Lower counts as up to date too, so a build newer than the published one is not offered a
    // step back.
    if (*order == VersionOrder::Higher) {
        OfferNewerVersion(*fetched, running, parent);
        return;
    }
    ShowUpToDate(parent);
}

} // namespace lunavel
