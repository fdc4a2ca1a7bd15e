// SPDX-License-Identifier: GPL-3.0-or-later
// The update check against a server of the test's own on 127.0.0.1: no outside network.
#include "app.h"
#include "mainwindow/window1.h"
#include "support/fixtures.h"
#include "support/http_server.h"
#include "support/modal.h"
#include "update_check.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace lunavel {
namespace {

using namespace lunavel::test;
using namespace std::chrono_literals;

// Runs the update check from the request to the message boxes and compares their French texts word
// for word. A test tells a LocalHttpServer what to send, and Check starts the check with the
// labels of the buttons to press and returns the boxes that were shown. For a failed check
// FailureReason reduces them to one reason. Many tests then ask the server what reached it, to
// tell a request that was refused from one that was never sent. The last test needs no server and
// looks only at how the address is built.
const QByteArray kVersionPath = "/auto-update/lnv!/version.txt";
const QString kUpToDate = QStringLiteral("Vous avez la dernière version à jour.");
// Comes first in every failure box; the second text gives the particular reason.
const QString kCouldNotCheck = QStringLiteral("La recherche de mises à jour n'a pas pu aboutir.");
// Also the reason given for a body that is cut off for its size.
const QString kNotAVersion =
    QStringLiteral("La réponse du serveur des mises à jour n'est pas un numéro de version.");

class UpdateCheckTest : public ::testing::Test {
protected:
    // Runs the whole check against `server` and answers its boxes with `buttons`, one per box.
    static QList<ModalRecord> Check(const UpdateServer& server, const QStringList& buttons,
                                    const QString& running = QStringLiteral("1.1.1")) {
        // Must exist before the check starts: a modal box holds the check until one of its buttons
        // is pressed.
        ModalAnswerer answerer(buttons);
        CheckForUpdate(server, running, nullptr);
        // A box more than expected would still be waiting: give it the chance to show.
        QTest::qWait(50);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a box was left unanswered";
        return answerer.answered();
    }

    // A server that answers the version file with `answer`.
    static std::unique_ptr<LocalHttpServer> Serving(HttpAnswer answer) {
        // Handed over by pointer, so that a test can still add answers for other paths, as the
        // redirect test does.
        auto server = std::make_unique<LocalHttpServer>();
        server->answer(kVersionPath, std::move(answer));
        return server;
    }

    static HttpAnswer Body(const QByteArray& body, int status = 200) {
        return {HttpAnswer::Kind::Bytes, HttpResponse(status, body)};
    }

    // The one box of a failed check: its reason, after checking that it is that box.
    static QString FailureReason(const QList<ModalRecord>& boxes) {
        // The size is tested first, so an empty list never reaches boxes[0]. The empty reason
        // returned below then fails the caller's comparison as well.
        if (boxes.size() != 1 || boxes[0].objectName != QStringLiteral("UpdateCheckFailed")) {
            ADD_FAILURE() << "not the failure box alone; first: "
                          << (boxes.empty() ? std::string("none")
                                            : boxes[0].texts.join(u'|').toStdString());
            return {};
        }
        EXPECT_EQ(boxes[0].texts.size(), 2);
        // value() gives an empty string for an index out of range, so a box with too few texts
        // fails the comparison instead of stopping the program.
        EXPECT_EQ(boxes[0].texts.value(0), kCouldNotCheck);
        EXPECT_TRUE(boxes[0].plainText);
        return boxes[0].texts.value(1);
    }

    TempHome home_;
};

// Numbers are compared from the left: "2" beats "1.1.1" at the first one. A zero in front or a
// final ".0" makes no difference. The row of nines is larger than a 64-bit integer can hold and
// must still count as newer. Spaces and line ends around the number are dropped, also from what
// the boxes show.
TEST_F(UpdateCheckTest, ThePublishedVersionIsComparedNumberByNumber) {
    const struct {
        QByteArray body;
        QString running;
        QString published; // what the boxes call it; empty when up to date
    } cases[] = {
        {"1.1.1", "1.1.1", {}},
        {"1.1.0", "1.1.1", {}},
        {"1.0.9", "1.1.1", {}},
        {"1.1", "1.1.1", {}},
        {"1.1.1.0", "1.1.1", {}},
        {"01.1.1", "1.1.1", {}},
        {"1.1.2", "1.1.1", "1.1.2"},
        {"1.2.0", "1.1.1", "1.2.0"},
        {"1.1.10", "1.1.1", "1.1.10"},
        {"2", "1.1.1", "2"},
        // As text "1.10.0" comes before "1.9.0"; as numbers it is the newer one.
        {"1.10.0", "1.9.0", "1.10.0"},
        {"1.9.0", "1.10.0", {}},
        {"99999999999999999999999.0", "1.1.1", "99999999999999999999999.0"},
        {"1.1.2\n", "1.1.1", "1.1.2"},
        {"1.1.2\r\n", "1.1.1", "1.1.2"},
        {"  1.1.2\t ", "1.1.1", "1.1.2"},
        {" 1.1.1 \n", "1.1.1", {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.body.toStdString() + " against " + row.running.toStdString());
        const auto server = Serving(Body(row.body));

        // Both buttons are offered for every row; when the version is up to date there is one box
        // and "Annuler" stays unused.
        const QList<ModalRecord> boxes = Check(
            {server->base(), 10s}, {QStringLiteral("OK"), QStringLiteral("Annuler")}, row.running);

        // One request and no more, with the "!" of the path sent as it is rather than
        // percent-encoded.
        EXPECT_EQ(server->requests(),
                  QStringList{QStringLiteral("GET ") + QString::fromLatin1(kVersionPath) +
                              QStringLiteral(" HTTP/1.1")});
        if (row.published.isEmpty()) {
            // An assertion that ends the test, because the lines below index into the list.
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes[0].objectName, QStringLiteral("UpToDate"));
            EXPECT_EQ(boxes[0].texts, QStringList{kUpToDate});
            continue;
        }
        ASSERT_EQ(boxes.size(), 2);
        // The first box holds the bare number, already trimmed; the comparison with the running
        // version follows in the second.
        EXPECT_EQ(boxes[0].texts, QStringList{row.published});
        EXPECT_EQ(boxes[0].buttons, QStringList{QStringLiteral("OK")});
        EXPECT_EQ(boxes[1].objectName, QStringLiteral("NewerVersion"));
        EXPECT_EQ(boxes[1].texts,
                  (QStringList{QStringLiteral("Une version plus récente (") + row.published +
                                   QStringLiteral(") est disponible."),
                               QStringLiteral("Vous utilisez actuellement la version ") +
                                   row.running + QStringLiteral(".")}));
        // Looks for the buttons by label only, since their order may differ between desktops.
        EXPECT_TRUE(boxes[1].buttons.contains(QStringLiteral("Télécharger")));
        EXPECT_TRUE(boxes[1].buttons.contains(QStringLiteral("Annuler")));
        EXPECT_TRUE(boxes[0].plainText && boxes[1].plainText);
    }
}

// Only a successful reply whose body is a version number says anything about versions; any
// other reply says that the check could not be made, and never shows what the server sent.
TEST_F(UpdateCheckTest, AReplyThatIsNoVersionNumberIsAFailedCheck) {
    const QByteArray page = "<html><body><h1>Service indisponible</h1></body></html>";
    // The 33 characters are 17 ones and 16 dots, a well-formed number, so only its length can rule
    // it out. The 404 row carries "9.9.9", which would count as newer if the body were read before
    // the status.
    const struct {
        const char* what;
        HttpAnswer answer;
        QString reason;
    } cases[] = {
        {"an error page", Body(page), kNotAVersion},
        {"an empty body", Body(""), kNotAVersion},
        {"33 characters", Body("1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1"), kNotAVersion},
        {"a word", Body("1.2.0-beta"), kNotAVersion},
        {"an empty number", Body("1..2"), kNotAVersion},
        {"404 with a version", Body("9.9.9", 404),
         QStringLiteral("Le serveur des mises à jour a répondu par l'erreur HTTP 404.")},
        {"503 with a page", Body(page, 503),
         QStringLiteral("Le serveur des mises à jour a répondu par l'erreur HTTP 503.")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // Each row gets a new server, so no answer is left over from the row before.
        const auto server = Serving(row.answer);

        const QString reason = FailureReason(Check({server->base(), 10s}, {QStringLiteral("OK")}));

        EXPECT_EQ(reason, row.reason);
    }
}

TEST_F(UpdateCheckTest, AServerThatNeverAnswersIsGivenUpAfterTheTimeOut) {
    const auto server = Serving({HttpAnswer::Kind::Never, {}});

    // A short time-out keeps the test quick; the server itself would wait for ever.
    const QString reason = FailureReason(Check({server->base(), 300ms}, {QStringLiteral("OK")}));

    EXPECT_EQ(reason, QStringLiteral("Le serveur des mises à jour n'a pas répondu à temps."));
    // The request did arrive, so the time ran out waiting for the reply and not for the
    // connection.
    EXPECT_EQ(server->requests().size(), 1);
    // The server may notice the closed connection only after Check has returned, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->closedByClient() == 1; }));
}

TEST_F(UpdateCheckTest, ARefusedConnectionIsAFailedCheck) {
    // A refusal has a reason of its own, distinct from the time-out, which is set far longer than
    // a refusal takes.
    const QString reason = FailureReason(Check({RefusingAddress(), 10s}, {QStringLiteral("OK")}));

    EXPECT_EQ(reason, QStringLiteral("Le serveur des mises à jour est injoignable."));
}

// A body that goes on and on is dropped after a few kilobytes, not read to its end or the time-out.
TEST_F(UpdateCheckTest, AnOversizedBodyIsCutOff) {
    // Without a Content-Length the body lasts until the connection closes, so the client cannot
    // know its size beforehand and has to count as it reads.
    const auto server =
        Serving({HttpAnswer::Kind::Endless, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                            "Connection: close\r\n\r\n"});

    const QString reason = FailureReason(Check({server->base(), 10s}, {QStringLiteral("OK")}));

    EXPECT_EQ(reason, kNotAVersion);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->closedByClient() == 1; }));
    // The bound of 16 MiB is far above the few kilobytes read, because the server also counts what
    // the socket buffers took in before it saw the connection close.
    EXPECT_LT(server->endlessBytesSent(), 16 * 1024 * 1024);
}

TEST_F(UpdateCheckTest, ARedirectMayNotLeaveTheServer) {
    auto server = std::make_unique<LocalHttpServer>();
    auto elsewhere = std::make_unique<LocalHttpServer>();
    // A version newer than the running one: were the redirect followed, the boxes would announce
    // 9.0 instead of a failure.
    elsewhere->answer(kVersionPath, Body("9.0"));
    // Another host for the same machine: "localhost" is not "127.0.0.1".
    QUrl target = elsewhere->base();
    target.setHost(QStringLiteral("localhost"));
    server->answer(
        kVersionPath,
        {HttpAnswer::Kind::Bytes,
         HttpResponse(302, "", "Location: " + target.toEncoded() + kVersionPath + "\r\n")});

    const QString reason = FailureReason(Check({server->base(), 10s}, {QStringLiteral("OK")}));

    EXPECT_EQ(reason,
              QStringLiteral("Le serveur des mises à jour renvoie vers une autre adresse."));
    // The other server saw no request, so the redirect is refused before it is followed and not
    // after its reply.
    EXPECT_TRUE(elsewhere->requests().isEmpty());
}

TEST_F(UpdateCheckTest, ARedirectOnTheSameServerIsFollowed) {
    // The location is a bare path, which has to be resolved against the address of the first
    // request.
    const auto server = Serving(
        {HttpAnswer::Kind::Bytes, HttpResponse(301, "", "Location: /current/version.txt\r\n")});
    server->answer("/current/version.txt", Body("1.1.2"));

    const QList<ModalRecord> boxes =
        Check({server->base(), 10s}, {QStringLiteral("OK"), QStringLiteral("Annuler")});

    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0].texts, QStringList{QStringLiteral("1.1.2")});
    // The original request and the redirected one.
    EXPECT_EQ(server->requests().size(), 2);
}

// The certificate is checked as Qt checks it: one that nobody vouches for ends the check before
// any request is sent.
TEST_F(UpdateCheckTest, AnUntrustedCertificateIsAFailedCheck) {
    LocalHttpServer server(SelfSignedTls(home_.root() / "tls"));
    // A newer version is ready, so a check that went on in spite of the certificate would show
    // other boxes.
    server.answer(kVersionPath, Body("1.1.2"));

    const QString reason = FailureReason(Check({server.base(), 10s}, {QStringLiteral("OK")}));

    EXPECT_EQ(reason,
              QStringLiteral("La connexion sécurisée au serveur des mises à jour a échoué."));
    // A handshake was begun, so the failure comes from the certificate and not from the
    // connection.
    EXPECT_EQ(server.handshakesStarted(), 1);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UpdateCheckTest, WhileWaitingThePointerIsBusyAndTheWindowsStillPaint) {
    // Silence holds the check in its wait for the full 500 ms, which leaves room for the two
    // timers of 50 ms below.
    const auto server = Serving({HttpAnswer::Kind::Never, {}});
    QWidget window;
    window.resize(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject* /*watched*/, QEvent* event) override {
            // The comparison adds 1 for a paint event and 0 for others; returning false lets the
            // event go on to the window.
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    window.installEventFilter(&counter);

    std::optional<Qt::CursorShape> pointerWhileWaiting;
    int paintsWhileWaiting = 0;
    // Check does not return while it waits, so this can run only if the check keeps handling
    // events. The pointer is read about 50 ms in and the paints are counted about 50 ms later,
    // both before the time-out.
    QTimer::singleShot(50ms, [&] {
        const QCursor* pointer = QGuiApplication::overrideCursor();
        // The shape is copied out, because the cursor pointed to goes away when the check restores
        // the pointer.
        pointerWhileWaiting = pointer ? std::optional(pointer->shape()) : std::nullopt;
        // update() only schedules a paint, so the count is left to a second timer, after the event
        // loop has had a turn.
        window.update();
        QTimer::singleShot(50ms, [&] { paintsWhileWaiting = counter.paints; });
    });
    const QString reason = FailureReason(Check({server->base(), 500ms}, {QStringLiteral("OK")}));

    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(pointerWhileWaiting, Qt::WaitCursor);
    EXPECT_GE(paintsWhileWaiting, 1);
    // Every override that was set has been taken back, so the pointer does not stay busy after the
    // check.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(UpdateCheckTest, TheMenuCommandAsksTheServerItWasGivenWithTheRunningVersion) {
    // Far above the running version, so that both boxes appear and the second one names the
    // running version.
    const auto server = Serving(Body("999.0"));
    App::Instance().SetUpdateServer({server->base(), 10s});
    ModalAnswerer answerer({QStringLiteral("OK"), QStringLiteral("Annuler")});

    EXPECT_TRUE(App::Instance()._mnuCheckUpdate_Action());

    // The command may return before its boxes are answered; the wait has to succeed before the
    // second box is read.
    ASSERT_TRUE(answerer.wait());
    EXPECT_EQ(answerer.answered()[1].texts.value(1),
              QStringLiteral("Vous utilisez actuellement la version " LUNAVEL_VERSION "."));
    EXPECT_EQ(server->requests().size(), 1);
}

// A base with or without a final slash gives exactly one slash before the fixed path. A base with
// a path of its own keeps it: "/lunavel/" stays in front, where resolving the fixed path as an
// absolute one would drop it.
TEST(UpdateServerAddress, TheFixedPathIsAppendedToTheBase) {
    const struct {
        const char* base;
        const char* file;
    } cases[] = {
        {"https://updates.example.org", "https://updates.example.org/auto-update/lnv!/version.txt"},
        {"https://updates.example.org/",
         "https://updates.example.org/auto-update/lnv!/version.txt"},
        {"https://example.org/lunavel/",
         "https://example.org/lunavel/auto-update/lnv!/version.txt"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/auto-update/lnv!/version.txt"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(VersionFileUrl(QUrl(QString::fromLatin1(row.base))).toString(),
                  QString::fromLatin1(row.file));
    }
    // The other tests pass time-outs of their own, so the built-in one is checked here.
    EXPECT_EQ(BuiltUpdateServer().timeout, std::chrono::seconds(10));
}

} // namespace
} // namespace lunavel
