// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QStringList>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace lunavel::test {

// A whole HTTP/1.1 response: status line, headers (with "Connection: close") and body.
QByteArray HttpResponse(int status, const QByteArray& body, const QByteArray& extraHeaders = {});

// How the server answers a request for one path.
struct HttpAnswer {
    enum class Kind {
        Bytes,   // sends `bytes` and closes the connection
        Never,   // reads the request and stays silent
        Held,    // sends `bytes` once the test releases the held requests
        Endless, // sends the headers in `bytes`, then a body of digits for as long as the client
                 // reads
    };
    Kind kind = Kind::Bytes;
    QByteArray bytes;
};

// An HTTP server on 127.0.0.1, run by the test's own event loop. Paths without an answer get 404.
// With a TLS configuration it speaks HTTPS only.
class LocalHttpServer : public QObject {
public:
    explicit LocalHttpServer(std::optional<QSslConfiguration> tls = std::nullopt);
    ~LocalHttpServer() override;

    void answer(const QByteArray& path, HttpAnswer answer);
    // Sends their answers to the requests held so far.
    void releaseHeld();
    // "http://127.0.0.1:<port>", or https.
    QUrl base() const;

    // The request lines received so far ("GET /path HTTP/1.1"), in order.
    const QStringList& requests() const { return requests_; }
    // Body bytes sent by Endless answers before the client went away.
    qint64 endlessBytesSent() const { return endlessBytesSent_; }
    // Connections that the client closed.
    int closedByClient() const { return closedByClient_; }
    // Connections whose TLS handshake started.
    int handshakesStarted() const { return handshakesStarted_; }

private:
    void accept(QTcpSocket* socket);
    void readRequest(QTcpSocket& socket, QByteArray& received);
    void feedEndless(QTcpSocket& socket);

    std::unique_ptr<QTcpServer> server_;
    bool tls_ = false;
    QHash<QByteArray, HttpAnswer> answers_;
    QStringList requests_;
    QList<std::pair<QPointer<QTcpSocket>, QByteArray>> held_;
    qint64 endlessBytesSent_ = 0;
    int closedByClient_ = 0;
    int handshakesStarted_ = 0;
};

// A local address on which nothing listens: connections to it are refused.
QUrl RefusingAddress();

// A self-signed certificate for 127.0.0.1 made with openssl in `folder`, as a server's TLS
// configuration. No client trusts it.
QSslConfiguration SelfSignedTls(const std::filesystem::path& folder);

} // namespace lunavel::test
