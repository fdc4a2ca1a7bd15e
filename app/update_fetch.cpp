// SPDX-License-Identifier: GPL-3.0-or-later
// The module that asks the update server: the only code of Lunavel that uses Qt Network.
#include "update_fetch.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <memory>
#include <optional>
#include <type_traits>

namespace lunavel {
namespace {

// A version number is a few bytes: anything much longer is an error page or worse.
constexpr qint64 kMaxBody = 4096;
// One redirect more ends the reply with TooManyRedirectsError.
constexpr int kMaxRedirects = 5;

// Shows that the program is busy for as long as it lives.
class BusyPointer {
public:
    // Qt stacks override cursors, so each push needs exactly one pop; a copy would pop twice,
    // hence no copying.
    BusyPointer() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// Why a finished reply gave no version text, or nothing when it gave one.
std::optional<QString> ReplyFailure(const QNetworkReply& reply) {
    // Redirect errors come first: such a reply can still carry a status like 302, which the range
    // test below would report as an HTTP error.
    switch (reply.error()) {
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
        return RedirectedElsewhereText();
    default:
        break;
    }
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Tested before the other errors because Qt gives a 404 an error code of its own, which would
    // end as "cannot be reached". Without an HTTP answer the status is invalid.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        return HttpErrorText(status.toInt());
    }
    switch (reply.error()) {
    case QNetworkReply::NoError:
        return std::nullopt;
    case QNetworkReply::TimeoutError:
        return TimedOutText();
    case QNetworkReply::SslHandshakeFailedError:
        return SecureConnectionFailedText();
    default:
        return UnreachableText();
    }
}

// Turns the asynchronous request into a plain call by running a local event loop until the reply
// finishes. `refused` holds a verdict reached here, and outranks the reply's own error.
Result<QString> Fetch(const QUrl& url, std::chrono::milliseconds timeout) {
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    // Declared after the manager, its parent, so that it is deleted first and not twice.
    const std::unique_ptr<QNetworkReply> reply(manager.get(request));
    reply->setReadBufferSize(kMaxBody + 1);

    QByteArray body;
    std::optional<QString> refused;
    const auto readBody = [&] {
        // Reads at most one byte past the limit in total: 4096 bytes pass, and the 4097th proves
        // the body too long.
        body += reply->read(kMaxBody + 1 - body.size());
        if (body.size() > kMaxBody && !refused) {
            refused = NotAVersionText();
            reply->abort();
        }
    };
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    // The reason is set before abort(), which emits finished and so ends the loop.
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        refused = TimedOutText();
        reply->abort();
    });
    QObject::connect(reply.get(), &QIODevice::readyRead, &loop, readBody);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would not emit finished again, and the loop would never
    // quit.
    if (!reply->isFinished()) {
        const BusyPointer busy;
        deadline.start(timeout);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Picks up bytes still unread when the reply finished.
    if (!refused) {
        readBody();
    }
    if (refused) {
        return UpdateFailure(*refused);
    }
    if (const std::optional<QString> failure = ReplyFailure(*reply)) {
        return UpdateFailure(*failure);
    }
    return QString::fromUtf8(body).trimmed();
}

} // namespace
} // namespace lunavel

// C linkage keeps the exported name unmangled; it must match kFetchVersionTextSymbol, by which the
// loader finds it.
extern "C" Q_DECL_EXPORT lunavel::Result<QString>
lunavel_fetch_version_text(const QUrl& url, std::chrono::milliseconds timeout) {
    return lunavel::Fetch(url, timeout);
}

// The loader casts an untyped address, so a changed signature is caught only here.
static_assert(std::is_same_v<decltype(&lunavel_fetch_version_text), lunavel::FetchVersionText>);
