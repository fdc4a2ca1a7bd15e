// SPDX-License-Identifier: GPL-3.0-or-later
#include "http_server.h"

#include "support/fixtures.h"

#include <QFile>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <stdexcept>

namespace lunavel::test {
namespace {

// Answers HTTP requests with prepared responses, driven by signals, so nothing moves unless the
// test's event loop runs. Each accepted socket collects bytes until its headers are complete; then
// the request line is recorded, its path looked up and the answer's kind acted on. An answer must
// therefore be registered before its request arrives. The state of a connection is kept in two
// socket properties: "answered" stops a second reply, and "closedByUs" keeps the server's own
// closing out of closedByClient_.
constexpr qint64 kEndlessChunk = 16 * 1024;

QByteArray FileBytes(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return file.readAll();
}

void Send(QTcpSocket& socket, const QByteArray& bytes) {
    socket.write(bytes);
    // Set before disconnecting, because the disconnected signal can come from within that call.
    // disconnectFromHost still sends the bytes that are waiting.
    socket.setProperty("closedByUs", true);
    socket.disconnectFromHost();
}

} // namespace

QByteArray HttpResponse(int status, const QByteArray& body, const QByteArray& extraHeaders) {
    // Each extra header must end in "\r\n" itself, as in "Location: /b\r\n", since the blank line
    // that ends the headers follows directly.
    return "HTTP/1.1 " + QByteArray::number(status) +
           " Status\r\n"
           "Content-Type: text/plain\r\n"
           "Content-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" +
           body;
}

LocalHttpServer::LocalHttpServer(std::optional<QSslConfiguration> tls) : tls_(tls.has_value()) {
    if (tls) {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(*tls);
        // Connected while the pointer still has its QSslServer type, as QTcpServer lacks this
        // signal. It counts handshakes that fail later too.
        connect(server.get(), &QSslServer::startedEncryptionHandshake, this,
                [this] { ++handshakesStarted_; });
        server_ = std::move(server);
    } else {
        server_ = std::make_unique<QTcpServer>();
    }
    connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            accept(socket);
        }
    });
    // No port is given, so the system picks a free one, which base() reports.
    if (!server_->listen(QHostAddress::LocalHost)) {
        throw std::runtime_error("cannot listen: " + server_->errorString().toStdString());
    }
}

LocalHttpServer::~LocalHttpServer() = default;

void LocalHttpServer::answer(const QByteArray& path, HttpAnswer answer) {
    answers_.insert(path, std::move(answer));
}

void LocalHttpServer::releaseHeld() {
    // Emptying held_ first means each request is released once; requests held later wait for the
    // next call.
    for (const auto& [socket, bytes] : std::exchange(held_, {})) {
        // The QPointer is null when the client left and its socket was deleted.
        if (socket != nullptr) {
            Send(*socket, bytes);
        }
    }
}

QUrl LocalHttpServer::base() const {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2")
                    .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(server_->serverPort()));
}

void LocalHttpServer::accept(QTcpSocket* socket) {
    socket->setParent(this);
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QIODevice::readyRead, this,
            [this, socket, received] { readRequest(*socket, *received); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        // A socket that we closed ourselves has left the connected state before this signal.
        if (socket->property("closedByUs").toBool() == false) {
            ++closedByClient_;
        }
        socket->deleteLater();
    });
    // Bytes may have arrived before readyRead was connected, and no signal would announce them
    // again.
    readRequest(*socket, *received);
}

void LocalHttpServer::readRequest(QTcpSocket& socket, QByteArray& received) {
    // One request is answered per connection; anything after it is read and dropped.
    if (socket.property("answered").toBool()) {
        socket.readAll();
        return;
    }
    received += socket.readAll();
    // A request can come in pieces, so received keeps them until the blank line appears.
    if (!received.contains("\r\n\r\n")) {
        return;
    }
    socket.setProperty("answered", true);
    const QByteArray line = received.left(received.indexOf("\r\n"));
    requests_.append(QString::fromLatin1(line));
    const QList<QByteArray> parts = line.split(' ');
    // "GET /a?b=1 HTTP/1.1" gives "/a?b=1": the query is part of the key passed to answer(). A
    // line without exactly three parts looks up an empty path.
    const QByteArray path = parts.size() == 3 ? parts[1] : QByteArray();
    const HttpAnswer answer =
        answers_.value(path, HttpAnswer{HttpAnswer::Kind::Bytes, HttpResponse(404, "Not found")});
    switch (answer.kind) {
    case HttpAnswer::Kind::Bytes:
        Send(socket, answer.bytes);
        break;
    case HttpAnswer::Kind::Held:
        held_.append({&socket, answer.bytes});
        break;
    case HttpAnswer::Kind::Never:
        break;
    case HttpAnswer::Kind::Endless:
        socket.write(answer.bytes);
        // Each time the socket has written something, there may be room for another chunk.
        connect(&socket, &QIODevice::bytesWritten, this, [this, &socket] { feedEndless(socket); });
        feedEndless(socket);
        break;
    }
}

// Keeps one chunk waiting to be sent, so that the body goes on as fast as the client reads it.
void LocalHttpServer::feedEndless(QTcpSocket& socket) {
    // A chunk of 16384 bytes is added only when fewer are waiting, so at most 16383 + 16384 =
    // 32767 bytes are queued, however slowly the client reads.
    if (socket.state() != QAbstractSocket::ConnectedState ||
        socket.bytesToWrite() >= kEndlessChunk) {
        return;
    }
    socket.write(QByteArray(kEndlessChunk, '1'));
    // Counts bytes as they are handed to the socket, not as the client receives them.
    endlessBytesSent_ += kEndlessChunk;
}

QUrl RefusingAddress() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost)) {
        throw std::runtime_error("cannot listen");
    }
    // Listening for a moment yields a port that was free; once closed it refuses connections as
    // long as no other program takes it.
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

QSslConfiguration SelfSignedTls(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const auto key = folder / "key.pem";
    const auto certificate = folder / "certificate.pem";
    const ProgramOutput made =
        RunProgram({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key.string(), "-out",
                    certificate.string(), "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                    "subjectAltName=IP:127.0.0.1"});
    if (made.status != 0) {
        throw std::runtime_error("openssl failed: " + made.err);
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(FileBytes(certificate), QSsl::Pem));
    configuration.setPrivateKey(QSslKey(FileBytes(key), QSsl::Ec, QSsl::Pem));
    // As a server, this asks clients for no certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

} // namespace lunavel::test
