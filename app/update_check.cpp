// SPDX-License-Identifier: GPL-3.0-or-later
#include "update_check.h"

#include "plain_message_box.h"
#include "web_site.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace lunavel {
namespace {

constexpr QLatin1StringView kVersionPath("/auto-update/lnv!/version.txt");
constexpr qsizetype kMaxVersionLength = 32;
// A version number is a few bytes: anything much longer is an error page or worse.
constexpr qint64 kMaxBody = 4096;
constexpr int kMaxRedirects = 5;

class UpdateTexts {
    Q_DECLARE_TR_FUNCTIONS(UpdateCheck)
};

QString TimedOutText() {
    return UpdateTexts::tr("The update server did not answer in time.");
}

QString NotAVersionText() {
    return UpdateTexts::tr("The update server's answer is not a version number.");
}

// Shows that the program is busy for as long as it lives.
class BusyPointer {
public:
    BusyPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// Digits joined by single dots, as "1.10.0".
bool IsVersionNumber(QStringView text) {
    if (text.isEmpty() || text.size() > kMaxVersionLength) {
        return false;
    }
    const auto isDigit = [](QChar character) { return character >= u'0' && character <= u'9'; };
    const auto numbers = text.split(u'.');
    return std::ranges::all_of(numbers, [&](QStringView number) {
        return !number.isEmpty() && std::ranges::all_of(number, isDigit);
    });
}

// Compares two runs of digits as numbers of any length.
int CompareNumbers(QStringView left, QStringView right) {
    while (left.startsWith(u'0')) {
        left = left.mid(1);
    }
    while (right.startsWith(u'0')) {
        right = right.mid(1);
    }
    if (left.size() != right.size()) {
        return left.size() < right.size() ? -1 : 1;
    }
    return left.compare(right);
}

Error<> Failed(const QString& reason) {
    return Failure(reason.toStdString());
}

// Why a finished reply gave no version text, or nothing when it gave one.
std::optional<QString> ReplyFailure(const QNetworkReply& reply) {
    switch (reply.error()) {
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
        return UpdateTexts::tr("The update server sends to another address.");
    default:
        break;
    }
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        return UpdateTexts::tr("The update server answered with HTTP error %1.")
            .arg(status.toInt());
    }
    switch (reply.error()) {
    case QNetworkReply::NoError:
        return std::nullopt;
    case QNetworkReply::TimeoutError:
        return TimedOutText();
    case QNetworkReply::SslHandshakeFailedError:
        return UpdateTexts::tr("The secure connection to the update server failed.");
    default:
        return UpdateTexts::tr("The update server cannot be reached.");
    }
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
    QNetworkAccessManager manager;
    QNetworkRequest request(VersionFileUrl(server.base));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    const std::unique_ptr<QNetworkReply> reply(manager.get(request));
    reply->setReadBufferSize(kMaxBody + 1);

    QByteArray body;
    std::optional<QString> refused;
    const auto readBody = [&] {
        body += reply->read(kMaxBody + 1 - body.size());
        if (body.size() > kMaxBody && !refused) {
            refused = NotAVersionText();
            reply->abort();
        }
    };
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        refused = TimedOutText();
        reply->abort();
    });
    QObject::connect(reply.get(), &QIODevice::readyRead, &loop, readBody);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        const BusyPointer busy;
        deadline.start(server.timeout);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!refused) {
        readBody();
    }
    if (refused) {
        return Failed(*refused);
    }
    if (const std::optional<QString> failure = ReplyFailure(*reply)) {
        return Failed(*failure);
    }
    return QString::fromUtf8(body).trimmed();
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
    if (*order == VersionOrder::Higher) {
        OfferNewerVersion(*fetched, running, parent);
        return;
    }
    ShowUpToDate(parent);
}

} // namespace lunavel
