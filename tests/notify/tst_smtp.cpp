// The e-mail client and its dispatcher against a real SMTP server with TLS from
// the first byte and AUTH LOGIN: the message on the wire, one connection per
// mail, a refused login, an untrusted certificate, a wrong host name, a server
// that never answers, refused account settings and a bounded storm.
#include <QtTest>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include "notify/maildispatcher.h"
#include "notify/smtp.h"
#include "smtpspeer.h"

namespace {

const QString kUser = QStringLiteral("station@example.test");
const QString kPassword = QStringLiteral("s3cret");
const QString kRecipient = QStringLiteral("operator@example.test");

} // namespace

class TestSmtp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void messageText_data();
    void messageText();
    void accountChecks_data();
    void accountChecks();
    void sendsOneMailPerConnection();
    void failures_data();
    void failures();
    void silentServerTimesOutWithoutBlocking();
    void stormIsBounded();

private:
    MailAccount account(const QString &password = kPassword) const
    {
        return MailAccount{QStringLiteral("127.0.0.1"), QString::number(m_peer.port()), kUser, password, kRecipient};
    }
    SmtpsPeer m_peer;
    int m_mailsBefore = 0;
};

void TestSmtp::initTestCase()
{
    QVERIFY2(m_peer.start(kUser, kPassword), qPrintable(m_peer.error()));
}

void TestSmtp::init()
{
    m_mailsBefore = int(m_peer.mails().size());
}

void TestSmtp::messageText_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("wire");
    const QByteArray head = "To: b@x\r\nFrom: a@x\r\nSubject: Sentravox\r\n\r\n";
    QTest::newRow("alarm text") << QStringLiteral("ALARM GW:  Connection to device lost;\r")
                                << head + "ALARM GW:  Connection to device lost;\r\n";
    QTest::newRow("lone dot line") << QStringLiteral("a\n.\nb") << head + "a\r\n..\r\nb";
    QTest::newRow("leading dot") << QStringLiteral(".hidden\r\nx") << head + "..hidden\r\nx";
    QTest::newRow("utf-8 path") << QStringLiteral("ALARM Склад") << head + QStringLiteral("ALARM Склад").toUtf8();
}

void TestSmtp::messageText()
{
    QFETCH(QString, body);
    QTEST(Smtp::buildMessage(QStringLiteral("a@x"), QStringLiteral("b@x"), QStringLiteral("Sentravox"), body), "wire");
}

void TestSmtp::accountChecks_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<bool>("usable");
    QTest::newRow("good") << "mail.test" << "465" << "a@x" << "b@x" << true;
    QTest::newRow("CR LF in recipient") << "mail.test" << "465" << "a@x" << "b@x\r\nRCPT TO:<c@x>" << false;
    QTest::newRow("LF in user") << "mail.test" << "465" << "a@x\nDATA" << "b@x" << false;
    QTest::newRow("CR in server") << "mail.test\r" << "465" << "a@x" << "b@x" << false;
    QTest::newRow("two recipients by comma") << "mail.test" << "465" << "a@x" << "b@x, c@x" << false;
    QTest::newRow("two recipients by semicolon") << "mail.test" << "465" << "a@x" << "b@x;c@x" << false;
    QTest::newRow("angle brackets") << "mail.test" << "465" << "a@x" << "b@x>" << false;
    QTest::newRow("port not a number") << "mail.test" << "smtps" << "a@x" << "b@x" << false;
    QTest::newRow("port 0") << "mail.test" << "0" << "a@x" << "b@x" << false;
    QTest::newRow("no recipient") << "mail.test" << "465" << "a@x" << "" << false;
}

void TestSmtp::accountChecks()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, user);
    QFETCH(QString, recipient);
    QFETCH(bool, usable);
    QCOMPARE(Smtp::checkAccount(host, port, user, recipient).isEmpty(), usable);
    if (!usable) {
        MailDispatcher dispatcher;
        QSignalSpy lines(&dispatcher, &MailDispatcher::generalMessage);
        QVERIFY(!dispatcher.enqueue(QStringLiteral("x"), MailAccount{host, port, user, kPassword, recipient}));
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.at(0).at(0).toString().startsWith(QStringLiteral("Email not sent: ")));
        QCOMPARE(dispatcher.running(), 0);
    }
}

void TestSmtp::sendsOneMailPerConnection()
{
    MailDispatcher dispatcher;
    dispatcher.setExtraCaCertificates(m_peer.caCertificates());
    QSignalSpy statuses(&dispatcher, &MailDispatcher::mailStatus);
    QSignalSpy lines(&dispatcher, &MailDispatcher::generalMessage);
    const int sessions = m_peer.countOutput("SESSION");
    QVERIFY(dispatcher.enqueue(QStringLiteral("ALARM A:  Connection to device lost;\r"), account()));
    QVERIFY(dispatcher.enqueue(QStringLiteral("ALARM B:  E1 FAILED;\r"), account()));
    QTRY_COMPARE_WITH_TIMEOUT(statuses.size(), 2, 20000);
    QCOMPARE(statuses.at(0).at(0).toString(), Smtp::sentText());
    QCOMPARE(statuses.at(1).at(0).toString(), Smtp::sentText());
    QCOMPARE(lines.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(dispatcher.running(), 0, 10000);

    const QList<QByteArray> mails = m_peer.mails().mid(m_mailsBefore);
    QCOMPARE(mails.size(), 2);
    QByteArrayList bodies;
    for (const QByteArray &mail : mails) {
        QVERIFY(mail.startsWith("=== authenticated=True from=station@example.test to=operator@example.test\n"));
        QVERIFY(mail.contains("To: operator@example.test\r\nFrom: station@example.test\r\nSubject: Sentravox\r\n\r\n"));
        bodies.append(mail.mid(mail.indexOf("\r\n\r\n") + 4).trimmed());
    }
    std::sort(bodies.begin(), bodies.end());
    QCOMPARE(bodies, (QByteArrayList{"ALARM A:  Connection to device lost;", "ALARM B:  E1 FAILED;"}));
    QTRY_COMPARE_WITH_TIMEOUT(m_peer.countOutput("SESSION"), sessions + 2, 5000);
    // The password never reaches a log line.
    QVERIFY(!m_peer.output().contains(kPassword.toUtf8()));
}

void TestSmtp::failures_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("trustCa");
    QTest::addColumn<QString>("reason");
    QTest::newRow("refused login") << "127.0.0.1" << "wrong" << true << "535";
    QTest::newRow("untrusted certificate") << "127.0.0.1" << kPassword << false << "TLS: ";
    QTest::newRow("host name does not match") << "localhost" << kPassword << true << "TLS: ";
}

void TestSmtp::failures()
{
    QFETCH(QString, host);
    QFETCH(QString, password);
    QFETCH(bool, trustCa);
    QFETCH(QString, reason);
    auto *client = new Smtp(kUser, password, host, m_peer.port(), 10000);
    if (trustCa)
        client->addCaCertificates(m_peer.caCertificates());
    QSignalSpy statuses(client, &Smtp::status);
    QSignalSpy failed(client, &Smtp::failed);
    QSignalSpy finished(client, &Smtp::finished);
    QPointer<Smtp> alive(client);
    client->sendMail(kUser, kRecipient, QStringLiteral("Sentravox"), QStringLiteral("x"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 15000);
    QCOMPARE(statuses.size(), 1);
    QCOMPARE(statuses.at(0).at(0).toString(), Smtp::failedText());
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed.at(0).at(0).toString().contains(reason), qPrintable(failed.at(0).at(0).toString()));
    QTRY_VERIFY(alive.isNull()); // the client goes away by itself
    QCOMPARE(m_peer.mails().size(), m_mailsBefore);

    // A failed mail does not stop the next one.
    MailDispatcher dispatcher;
    dispatcher.setExtraCaCertificates(m_peer.caCertificates());
    QSignalSpy next(&dispatcher, &MailDispatcher::mailStatus);
    QVERIFY(dispatcher.enqueue(QStringLiteral("after failure"), account()));
    QTRY_COMPARE_WITH_TIMEOUT(next.size(), 1, 15000);
    QCOMPARE(next.at(0).at(0).toString(), Smtp::sentText());
}

void TestSmtp::silentServerTimesOutWithoutBlocking()
{
    // Accepts the connection and never says a word (no TLS handshake either).
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
    QList<QTcpSocket *> held;
    connect(&silent, &QTcpServer::newConnection, this, [&] { held.append(silent.nextPendingConnection()); });

    auto *client = new Smtp(kUser, kPassword, QStringLiteral("127.0.0.1"), silent.serverPort(), 1500);
    QSignalSpy failed(client, &Smtp::failed);
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(50);
    client->sendMail(kUser, kRecipient, QStringLiteral("Sentravox"), QStringLiteral("x"));
    // sendMail returned at once: the event loop keeps running while it waits.
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
    QVERIFY(failed.at(0).at(0).toString().contains(QStringLiteral("within")));
    QVERIFY(ticks >= 10);
    QCOMPARE(held.size(), 1);
}

void TestSmtp::stormIsBounded()
{
    MailDispatcher dispatcher;
    dispatcher.setExtraCaCertificates(m_peer.caCertificates());
    dispatcher.setLimits(2, 5);
    QSignalSpy statuses(&dispatcher, &MailDispatcher::mailStatus);
    QSignalSpy lines(&dispatcher, &MailDispatcher::generalMessage);
    int accepted = 0;
    for (int i = 0; i < 20; ++i)
        accepted += dispatcher.enqueue(QStringLiteral("storm %1").arg(i), account()) ? 1 : 0;
    QCOMPARE(accepted, 7); // two running, five waiting
    QCOMPARE(dispatcher.running(), 2);
    QCOMPARE(dispatcher.queued(), 5);
    QCOMPARE(lines.size(), 1); // one line for the whole storm
    QTRY_COMPARE_WITH_TIMEOUT(statuses.size(), 7, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(dispatcher.running(), 0, 10000);
    const QList<QByteArray> mails = m_peer.mails().mid(m_mailsBefore);
    QCOMPARE(mails.size(), 7);
    QSet<QByteArray> bodies;
    for (const QByteArray &mail : mails)
        bodies.insert(mail.mid(mail.indexOf("\r\n\r\n") + 4).trimmed());
    QCOMPARE(bodies.size(), 7); // each once
}

QTEST_GUILESS_MAIN(TestSmtp)
#include "tst_smtp.moc"
