// The e-mail client and its dispatcher against a real SMTP server with TLS from
// the first byte and AUTH LOGIN: the message on the wire, one connection per
// mail, a refused login, an untrusted certificate, a wrong host name, a server
// that never answers, refused account settings and the bound of what waits; the MIME
// mail read back by Python's email package, greylisting retried with back-off,
// a server that is down for a while, cuts the connection at the end of the data
// or never says a word tried again the same way, a server that holds back its
// answer to QUIT, and a server that floods one endless reply; alarms through
// outages of five minutes to an hour (the retry clock driven by the test), every
// mail once, in order, four dialogues at a time, dated with its alarm's time,
// none given up while a later one waits; a waiting mail sent with the account
// mended meanwhile. The reply reader on its own.
#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include "notify/maildispatcher.h"
#include "notify/smtp.h"
#include "notify/smtpreply.h"
#include "peerprocess.h"
#include "smtpspeer.h"

namespace {

const QString kUser = QStringLiteral("station@example.test");
const QString kPassword = QStringLiteral("s3cret");
const QString kRecipient = QStringLiteral("operator@example.test");

// The alarms of the mails the server stored, in the order it stored them.
QStringList storedAlarms(const QList<QByteArray> &mails)
{
    QStringList alarms;
    for (const QByteArray &mail : mails) {
        const qsizetype at = mail.indexOf("\r\n\r\nALARM ");
        alarms.append(at < 0 ? QString() : QString::fromUtf8(mail.mid(at + 10, mail.indexOf(':', at + 10) - at - 10)));
    }
    return alarms;
}

// The highest number of dialogues the server had at once ("PEAK n").
int peakDialogues(const QByteArray &output)
{
    int peak = 0;
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("PEAK "))
            peak = qMax(peak, line.mid(5).trimmed().toInt());
    }
    return peak;
}

// Mails in order, `window` dialogues at a time: none overtakes a mail
// `window` places before it (that one had ended before it began).
bool inOrder(const QStringList &stored, const QStringList &sent, int window, QString *why)
{
    QHash<QString, int> place;
    for (int i = 0; i < stored.size(); ++i)
        place.insert(stored.at(i), i);
    for (int k = window; k < sent.size(); ++k) {
        if (place.value(sent.at(k), -1) < place.value(sent.at(k - window), -1)) {
            *why = QStringLiteral("%1 came before %2").arg(sent.at(k), sent.at(k - window));
            return false;
        }
    }
    return true;
}

} // namespace

class TestSmtp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void messageText_data();
    void messageText();
    void replyReader_data();
    void replyReader();
    void mailParsesBack_data();
    void mailParsesBack();
    void greylisting_data();
    void greylisting();
    void noMailGivenUpWhileALaterOneWaits_data();
    void noMailGivenUpWhileALaterOneWaits();
    void waitingMailGoesWithTheAccountAsItIsNow_data();
    void waitingMailGoesWithTheAccountAsItIsNow();
    void connectionFailuresAreTriedAgain_data();
    void connectionFailuresAreTriedAgain();
    void endlessReplyIsBounded();
    void accountChecks_data();
    void accountChecks();
    void sendsOneMailPerConnection();
    void failures_data();
    void failures();
    void silentServerTimesOutWithoutBlocking();
    void boundNamesEveryAlarmLeftOut();
    void manyAlarmsThroughAnOutage_data();
    void manyAlarmsThroughAnOutage();
    void linesNameTheAlarm_data();
    void linesNameTheAlarm();
    void quitLetsMailsGoAndNamesTheRest_data();
    void quitLetsMailsGoAndNamesTheRest();

private:
    MailAccount account(const QString &password = kPassword) const
    {
        return MailAccount{QStringLiteral("127.0.0.1"), QString::number(m_peer.port()), kUser, password, kRecipient};
    }
    // The stored mail read back by mailparse.py.
    QJsonObject parseMail(const QByteArray &stored);

    SmtpsPeer m_peer;
    SmtpsPeer m_plainPeer; // offers no 8BITMIME
    int m_mailsBefore = 0;
};

void TestSmtp::initTestCase()
{
    QVERIFY2(m_peer.start(kUser, kPassword), qPrintable(m_peer.error()));
    QVERIFY2(m_plainPeer.start(kUser, kPassword, 0, {QStringLiteral("no8bitmime")}), qPrintable(m_plainPeer.error()));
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
    // The MIME header lines come first; from "To:" on the text is as it was.
    const QByteArray message =
        Smtp::buildMessage(QStringLiteral("a@x"), QStringLiteral("b@x"), QStringLiteral("Sentravox"), body, true);
    QVERIFY(message.startsWith("Date: "));
    QVERIFY(message.contains("\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"));
    QTEST(message.mid(message.indexOf("\r\nTo: ") + 2), "wire");
}

void TestSmtp::replyReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("chunk"); // bytes per feed
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<bool>("overflow");
    const QByteArray ehlo = "250-mail.test\r\n250-SIZE 33554432\r\n250-8BITMIME\r\n250-AUTH LOGIN\r\n250 HELP\r\n";
    QTest::newRow("greeting and EHLO at once") << "220 mail.test ESMTP\r\n" + ehlo << 4096 << QList<int>{220, 250} << false;
    QTest::newRow("EHLO byte by byte") << ehlo << 1 << QList<int>{250} << false;
    QTest::newRow("bare code, LF only") << QByteArray("354\n221 bye\n") << 4096 << QList<int>{354, 221} << false;
    QTest::newRow("fourth digit") << QByteArray("2501 x\r\n") << 4096 << QList<int>{250} << false;
    QTest::newRow("not a code") << QByteArray("hello\r\n2\r\n") << 4096 << QList<int>{-1, -1} << false;
    QTest::newRow("incomplete reply") << QByteArray("250-a\r\n250 b") << 4096 << QList<int>{} << false;
    QByteArray flood;
    while (flood.size() <= SmtpReplyReader::MaxReplyBytes)
        flood += "220-flood flood flood flood flood flood flood flood\r\n";
    QTest::newRow("endless continuation") << flood << 1000 << QList<int>{} << true;
    QTest::newRow("over-long reply in one piece") << flood + "220 end\r\n" << int(flood.size() + 9) << QList<int>{} << true;
    QTest::newRow("line without end") << "220 " + QByteArray(SmtpReplyReader::MaxReplyBytes, 'x') << 4096
                                      << QList<int>{} << true;
    const QByteArray full = "220-" + QByteArray(SmtpReplyReader::MaxReplyBytes - 4 - 9 - 2, 'x') + "\r\n220 end\r\n";
    QTest::newRow("reply of exactly the bound") << full + "250 ok\r\n" << 7000 << QList<int>{220, 250} << false;
}

void TestSmtp::replyReader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, chunk);
    QFETCH(QList<int>, codes);
    QFETCH(bool, overflow);
    SmtpReplyReader reader;
    QList<int> got;
    QList<SmtpReply> replies;
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        reader.feed(bytes.mid(at, chunk));
        SmtpReply reply;
        while (reader.next(&reply)) {
            got.append(reply.code);
            replies.append(reply);
        }
    }
    QCOMPARE(got, codes);
    QCOMPARE(reader.overflowed(), overflow);
    if (QByteArray(QTest::currentDataTag()).startsWith("EHLO")) {
        QCOMPARE(replies.at(0).lines.size(), 5);
        QCOMPARE(replies.at(0).lines.at(2), QStringLiteral("250-8BITMIME"));
        QVERIFY(replies.at(0).offers(QStringLiteral("8bitmime")));
        QVERIFY(replies.at(0).offers(QStringLiteral("AUTH")));
        QVERIFY(!replies.at(0).offers(QStringLiteral("mail.test"))); // the first line names the server
        QVERIFY(!replies.at(0).offers(QStringLiteral("SMTPUTF8")));
    }
}

QJsonObject TestSmtp::parseMail(const QByteArray &stored)
{
    QTemporaryFile file;
    if (!file.open())
        return {};
    file.write(stored.mid(stored.indexOf('\n') + 1)); // without the peer's "===" line
    file.close();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QString::fromLocal8Bit(qgetenv("DOZ_SOURCE_DIR")) + QStringLiteral("/tests/notify/mailparse.py"),
                  file.fileName()});
    if (!python.waitForFinished(20000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

void TestSmtp::mailParsesBack_data()
{
    QTest::addColumn<bool>("offer8bit");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("encoding");
    const QString en = QStringLiteral("ALARM Central/Hall 2/GW-1:  Connection to device lost; E1 FAILED;\r");
    const QString uk = QStringLiteral("ALARM Головний офіс/Вузол зв'язку/Шлюз №1:  Connection to device lost; "
                                      "Вологість; Ґанок і їжак;\r");
    const QString ru = QStringLiteral("ALARM Склад/Щитовая/XEL-08:  Шлейф охраны; Temperature went beyond;\r");
    const QString ukSubject = QStringLiteral("Тривога на вузлі зв'язку «Головний офіс», шлюз №1 — з'єднання втрачено");
    const QString ruSubject = QStringLiteral("Авария");
    for (const bool offer : {true, false}) {
        const char *how = offer ? "8BITMIME" : "no 8BITMIME";
        const QString eight = offer ? QStringLiteral("8bit") : QStringLiteral("quoted-printable");
        QTest::addRow("English, %s", how) << offer << QStringLiteral("Sentravox") << en << QStringLiteral("7bit");
        QTest::addRow("Ukrainian, %s", how) << offer << ukSubject << uk << eight;
        QTest::addRow("Russian, %s", how) << offer << ruSubject << ru << eight;
    }
    // A line beyond 998 bytes cannot go as 8bit.
    QTest::newRow("Russian, long line") << true << QStringLiteral("Sentravox")
                                        << QStringLiteral("ALARM ") + QStringLiteral("Щитовая ").repeated(80)
                                               + QStringLiteral("\r")
                                        << QStringLiteral("quoted-printable");
}

void TestSmtp::mailParsesBack()
{
    QFETCH(bool, offer8bit);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QString, encoding);
    SmtpsPeer &peer = offer8bit ? m_peer : m_plainPeer;
    const int before = int(peer.mails().size());
    auto *client = new Smtp(kUser, kPassword, QStringLiteral("127.0.0.1"), peer.port(), 10000);
    client->addCaCertificates(peer.caCertificates());
    QSignalSpy statuses(client, &Smtp::status);
    client->sendMail(kUser, kRecipient, subject, body);
    QTRY_COMPARE_WITH_TIMEOUT(statuses.size(), 1, 15000);
    QCOMPARE(statuses.at(0).at(0).toString(), Smtp::sentText());
    const QList<QByteArray> mails = peer.mails().mid(before);
    QCOMPARE(mails.size(), 1);

    const QJsonObject mail = parseMail(mails.at(0));
    QVERIFY(!mail.isEmpty());
    QCOMPARE(mail.value(QStringLiteral("subject")).toString(), subject);
    QString text = mail.value(QStringLiteral("body")).toString();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(text.trimmed(), body.trimmed());
    QCOMPARE(mail.value(QStringLiteral("mimeVersion")).toString(), QStringLiteral("1.0"));
    QCOMPARE(mail.value(QStringLiteral("contentType")).toString(), QStringLiteral("text/plain"));
    QCOMPARE(mail.value(QStringLiteral("charset")).toString(), QStringLiteral("utf-8"));
    QCOMPARE(mail.value(QStringLiteral("encoding")).toString(), encoding);
    QVERIFY(mail.value(QStringLiteral("dateParsed")).toBool());
    QVERIFY(mail.value(QStringLiteral("messageId")).toString().contains(QStringLiteral("@example.test>")));
    QCOMPARE(mail.value(QStringLiteral("defects")).toArray(), QJsonArray());
    // No line on the wire is longer than SMTP allows.
    for (const QByteArray &line : mails.at(0).split('\n'))
        QVERIFY(line.size() <= 1000);
}

void TestSmtp::greylisting_data()
{
    QTest::addColumn<int>("refusals"); // RCPT TO commands the server answers with 451
    QTest::addColumn<int>("tries");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("accepted on the third try") << 2 << 3 << true;
    QTest::newRow("refused every time") << 10 << 4 << false;
}

void TestSmtp::greylisting()
{
    QFETCH(int, refusals);
    QFETCH(int, tries);
    QFETCH(bool, delivered);
    SmtpsPeer peer;
    QVERIFY2(peer.start(kUser, kPassword, 0, {QStringLiteral("greylist=%1").arg(refusals)}), qPrintable(peer.error()));
    MailDispatcher dispatcher;
    dispatcher.setExtraCaCertificates(peer.caCertificates());
    dispatcher.setRetry(3, 20); // 20, 40, 80 ms
    QSignalSpy statuses(&dispatcher, &MailDispatcher::mailStatus);
    QSignalSpy lines(&dispatcher, &MailDispatcher::generalMessage);
    QVERIFY(dispatcher.enqueue(QStringLiteral("GW"), QStringLiteral("ALARM GW:  E1 FAILED;\r"),
                               MailAccount{QStringLiteral("127.0.0.1"), QString::number(peer.port()), kUser, kPassword,
                                           kRecipient}));
    QTRY_COMPARE_WITH_TIMEOUT(statuses.size(), 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(dispatcher.running(), 0, 10000);
    QCOMPARE(dispatcher.retrying(), 0);
    QCOMPARE(peer.countOutput("GREYLISTED"), qMin(refusals, tries));
    QCOMPARE(peer.mails().size(), delivered ? 1 : 0);
    QCOMPARE(statuses.at(0).at(0).toString(), delivered ? Smtp::sentText() : Smtp::failedText());
    // Each refusal is said with the time of the next try; the last one, if
    // the mail did not go, with the count of tries.
    QCOMPARE(lines.size(), delivered ? tries - 1 : tries);
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).at(0).toString();
        QString start = QStringLiteral("Email for GW not sent yet: ");
        if (!delivered && i == tries - 1)
            start = tries > 1 ? QStringLiteral("Email for GW not sent after %1 tries: ").arg(tries)
                              : QStringLiteral("Email for GW not sent: ");
        QVERIFY2(line.startsWith(start) && line.contains(QStringLiteral("451")), qPrintable(line));
        if (start.contains(QLatin1String("yet")))
            QVERIFY2(line.endsWith(QStringLiteral("; it is tried again in %1 s").arg((20 << i) / 1000.0)), qPrintable(line));
    }
}

// A server that answers and refuses for now (4xx) for longer than the retry
// schedule: the first mail's tries run out while the later ones wait behind
// it untried. It is not given up while they wait: it keeps trying at the
// schedule's last gap, alone, and once the server takes it every mail goes.
void TestSmtp::noMailGivenUpWhileALaterOneWaits_data()
{
    QTest::addColumn<int>("mails");
    QTest::addColumn<int>("refusals"); // RCPT TO commands the server answers with 451
    QTest::newRow("two mails") << 2 << 7;
    QTest::newRow("six mails, more than a dialogue each at once") << 6 << 12;
}

void TestSmtp::noMailGivenUpWhileALaterOneWaits()
{
    QFETCH(int, mails);
    QFETCH(int, refusals);
    SmtpsPeer peer;
    QVERIFY2(peer.start(kUser, kPassword, 0, {QStringLiteral("greylist=%1").arg(refusals)}), qPrintable(peer.error()));
    MailDispatcher dispatcher;
    dispatcher.setExtraCaCertificates(peer.caCertificates());
    dispatcher.setRetry(3, 20); // 20, 40, 80 ms, then every 80 ms
    QSignalSpy statuses(&dispatcher, &MailDispatcher::mailStatus);
    QStringList said;
    connect(&dispatcher, &MailDispatcher::generalMessage, this, [&said](const QString &line) { said.append(line); });
    QStringList alarms;
    for (int i = 0; i < mails; ++i) {
        alarms.append(QStringLiteral("GW-%1").arg(i));
        QVERIFY(dispatcher.enqueue(alarms.last(), QStringLiteral("ALARM %1:  E1 FAILED;\r").arg(alarms.last()),
                                   MailAccount{QStringLiteral("127.0.0.1"), QString::number(peer.port()), kUser,
                                               kPassword, kRecipient}));
    }
    QTRY_COMPARE_WITH_TIMEOUT(statuses.size(), mails, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(dispatcher.settled(), 10000);
    for (const QList<QVariant> &args : std::as_const(statuses))
        QVERIFY2(args.at(0).toString() == Smtp::sentText(), qPrintable(said.join(QLatin1Char('\n'))));
    QCOMPARE(peer.countOutput("GREYLISTED"), refusals);
    QStringList stored = storedAlarms(peer.mails());
    stored.sort();
    QCOMPARE(stored, alarms);
    // Every line a try for now; the first mail's beyond the schedule's four tries.
    QCOMPARE(said.filter(QStringLiteral(" not sent yet: ")), said);
    QVERIFY2(said.filter(QStringLiteral("Email for GW-0 ")).size() > 4, qPrintable(said.join(QLatin1Char('\n'))));
}

// The operator mends the account (the port, the server) and saves it a few
// seconds after an alarm whose mail waits to be tried again: that mail goes
// at once with the account as it is now, as the next alarm's does, and its
// old schedule is no more. A try under way when the account changes ends,
// and the mail goes again at once with the new one. The clock is the
// test's: the first mail's own next try never comes.
void TestSmtp::waitingMailGoesWithTheAccountAsItIsNow_data()
{
    QTest::addColumn<QString>("wrong"); // what the first account has wrong
    QTest::addColumn<QString>("line");  // how the first mail's one line ends
    QTest::newRow("port mended 8 s after the alarm")
        << QStringLiteral("port") << QStringLiteral("; it is tried again in 60 s");
    QTest::newRow("server mended 8 s after the alarm")
        << QStringLiteral("server") << QStringLiteral("; it is tried again in 60 s");
    QTest::newRow("mended while its try is under way")
        << QStringLiteral("silent") << QStringLiteral("; it is tried again now with the changed e-mail settings");
}

void TestSmtp::waitingMailGoesWithTheAccountAsItIsNow()
{
    QFETCH(QString, wrong);
    QFETCH(QString, line);
    // A server that takes the connection and never says a word.
    QTcpServer silent;
    QList<QTcpSocket *> held;
    const auto freeHeld = qScopeGuard([&held] { qDeleteAll(held); });
    QVERIFY(silent.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
    connect(&silent, &QTcpServer::newConnection, this, [&] { held.append(silent.nextPendingConnection()); });
    MailAccount before = account();
    if (wrong == QLatin1String("port"))
        before.port = QString::number(PeerProcess::freeTcpPort()); // nothing listens there
    else if (wrong == QLatin1String("server"))
        before.server = QStringLiteral("127.0.0.2"); // the server listens on 127.0.0.1 only
    else
        before.port = QString::number(silent.serverPort());
    qint64 now = 0;
    MailDispatcher dispatcher;
    dispatcher.setClock([&now] { return now; });
    dispatcher.setExtraCaCertificates(m_peer.caCertificates());
    dispatcher.setTimeout(wrong == QLatin1String("silent") ? 1000 : 30000);
    QSignalSpy statuses(&dispatcher, &MailDispatcher::mailStatus);
    QStringList said;
    connect(&dispatcher, &MailDispatcher::generalMessage, this, [&said](const QString &text) { said.append(text); });
    QVERIFY(dispatcher.enqueue(QStringLiteral("A"), QStringLiteral("ALARM A:  Connection to device lost;\r"), before));
    if (wrong == QLatin1String("silent"))
        QTRY_COMPARE_WITH_TIMEOUT(held.size(), 1, 20000); // its try is under way
    else
        QTRY_COMPARE_WITH_TIMEOUT(dispatcher.retrying(), 1, 20000); // it waits for its next try
    now = 8000;
    dispatcher.setAccount(account()); // as the dialog stores it
    QVERIFY(dispatcher.enqueue(QStringLiteral("B"), QStringLiteral("ALARM B:  E1 FAILED;\r"), account()));
    QTRY_COMPARE_WITH_TIMEOUT(statuses.size(), 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(dispatcher.settled(), 10000);
    QCOMPARE(now, 8000);
    for (const QList<QVariant> &args : std::as_const(statuses))
        QCOMPARE(args.at(0).toString(), Smtp::sentText());
    QStringList stored = storedAlarms(m_peer.mails().mid(m_mailsBefore));
    stored.sort();
    QCOMPARE(stored, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().startsWith(QStringLiteral("Email for A not sent yet: ")) && said.first().endsWith(line),
             qPrintable(said.first()));
}

namespace {

// The warnings the station writes (to its log file when a switch asks for it).
QStringList g_warnings;
void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        g_warnings.append(text);
}

} // namespace

// A mail server down for a few seconds cost the alarms of that time their
// mails, and a connection cut at the end of the data lost its mail: they are
// tried again as a refusal for now is, each failure and the last one said in
// the live log and the log file. A server that cannot be reached at all costs
// no mail: its mails wait, the first one trying it at the schedule's last gap
// beyond the schedule, until the quit, whose try is the last. What fails alike
// every time (a refused login, a certificate that does not verify) is not
// tried again.
void TestSmtp::connectionFailuresAreTriedAgain_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("mails");        // M4, M5
    QTest::addColumn<int>("stored");       // copies the server keeps
    QTest::addColumn<QStringList>("lines"); // how each line of M4's begins
    QTest::addColumn<int>("quitAfter");     // M4's lines before the station quits (0: no quit)
    QTest::addColumn<QStringList>("m5");    // how each line of M5's begins (none: as M4's)
    QTest::addColumn<bool>("sent");
    const QString refused = QStringLiteral("Connection to the SMTP server failed: Connection refused");
    const QString again = QStringLiteral("Email for M4 not sent yet: ");
    const auto retry = [](const QString &start, const QString &why, const char *seconds) {
        return start + why + QStringLiteral("; it is tried again in %1 s").arg(QLatin1String(seconds));
    };
    QTest::newRow("server down, back after the first try")
        << QStringLiteral("down, back") << 2 << 2 << QStringList{retry(again, refused, "0.2")} << 0 << QStringList()
        << true;
    // M5 was tried once with M4; then M4 alone tries the server that is down.
    QTest::newRow("server down for good: the mails wait until the quit")
        << QStringLiteral("down") << 2 << 0
        << QStringList{retry(again, refused, "0.2"), retry(again, refused, "0.4"), retry(again, refused, "0.8"),
                       retry(again, refused, "0.8"), retry(again, refused, "0.8"),
                       QStringLiteral("Email for M4 not sent after 6 tries: ") + refused}
        << 5
        << QStringList{retry(QStringLiteral("Email for M5 not sent yet: "), refused, "0.2"),
                       QStringLiteral("Email for M5 not sent after 2 tries: ") + refused}
        << false;
    QTest::newRow("connection cut at the end of the data") << QStringLiteral("dropdata=1") << 1 << 1 << QStringList{again}
                                                           << 0 << QStringList() << true;
    // The server kept the mail before the connection broke: the next try gives
    // a second copy, with the same Message-ID.
    QTest::newRow("connection cut after the server kept the mail")
        << QStringLiteral("dropstored=1") << 1 << 2 << QStringList{again} << 0 << QStringList() << true;
    const QString mute = QStringLiteral("No encrypted connection to the SMTP server within 0.5 s");
    QTest::newRow("a server that never says a word: the mail waits until the quit")
        << QStringLiteral("silent") << 1 << 0
        << QStringList{retry(again, mute, "0.2"), retry(again, mute, "0.4"), retry(again, mute, "0.8"),
                       retry(again, mute, "0.8"), retry(again, mute, "0.8"),
                       QStringLiteral("Email for M4 not sent after 6 tries: ") + mute}
        << 5 << QStringList() << false;
    QTest::newRow("untrusted certificate: not tried again")
        << QStringLiteral("untrusted") << 1 << 0
        << QStringList{QStringLiteral("Email for M4 not sent: Connection to the SMTP server failed: TLS: ")} << 0
        << QStringList() << false;
    QTest::newRow("refused login: not tried again")
        << QStringLiteral("wrong password") << 1 << 0
        << QStringList{QStringLiteral("Email for M4 not sent: Unexpected reply from SMTP server: 535")} << 0
        << QStringList() << false;
}

void TestSmtp::connectionFailuresAreTriedAgain()
{
    QFETCH(QString, how);
    QFETCH(int, mails);
    QFETCH(int, stored);
    QFETCH(QStringList, lines);
    QFETCH(int, quitAfter);
    QFETCH(QStringList, m5);
    QFETCH(bool, sent);
    SmtpsPeer peer;
    QVERIFY2(peer.start(kUser, kPassword, 0, how.startsWith(QLatin1String("drop")) ? QStringList{how} : QStringList()),
             qPrintable(peer.error()));
    // A server that takes the connection and never says a word (no TLS handshake either).
    QTcpServer silent;
    QList<QTcpSocket *> held;
    quint16 port = peer.port();
    if (how == QLatin1String("silent")) {
        QVERIFY(silent.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        connect(&silent, &QTcpServer::newConnection, this, [&] { held.append(silent.nextPendingConnection()); });
        port = silent.serverPort();
    }
    MailDispatcher dispatcher;
    if (how != QLatin1String("untrusted"))
        dispatcher.setExtraCaCertificates(peer.caCertificates());
    dispatcher.setRetry(3, 200); // 0.2, 0.4, 0.8 s
    dispatcher.setTimeout(500);
    if (how.startsWith(QLatin1String("down")))
        peer.stop();
    QSignalSpy statuses(&dispatcher, &MailDispatcher::mailStatus);
    QStringList said;
    QStringList waitingAtRestart;
    int failures = 0;
    connect(&dispatcher, &MailDispatcher::generalMessage, this, [&](const QString &line) {
        said.append(line);
        // Both mails failed once: the server comes back (the event loop waits
        // for it, so no try comes before).
        if (how == QLatin1String("down, back") && ++failures == 2) {
            waitingAtRestart = dispatcher.waitingAlarms();
            QVERIFY2(peer.restart(), qPrintable(peer.error()));
        }
        // The station quits once M4 has tried that often (from the event
        // loop, as the quit comes).
        if (quitAfter > 0 && said.filter(QStringLiteral("Email for M4 ")).size() == quitAfter)
            QTimer::singleShot(0, &dispatcher, &MailDispatcher::beginQuit);
    });
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    const QString password = how == QLatin1String("wrong password") ? QStringLiteral("wrong") : kPassword;
    for (const QString &alarm : QStringList{QStringLiteral("M4"), QStringLiteral("M5")}.mid(0, mails))
        QVERIFY(dispatcher.enqueue(alarm, QStringLiteral("ALARM %1:  Connection to device lost;\r").arg(alarm),
                                   MailAccount{QStringLiteral("127.0.0.1"), QString::number(port), kUser, password,
                                               kRecipient}));
    QTRY_COMPARE_WITH_TIMEOUT(statuses.size(), mails, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(dispatcher.settled(), 10000);
    QCOMPARE(dispatcher.retrying(), 0);
    for (const QList<QVariant> &args : statuses)
        QCOMPARE(args.at(0).toString(), sent ? Smtp::sentText() : Smtp::failedText());
    // M4's lines; M5's are alike.
    const QStringList m4 = said.filter(QStringLiteral("Email for M4 "));
    QCOMPARE(m4.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(m4.at(i).startsWith(lines.at(i)), qPrintable(m4.at(i)));
    if (m5.isEmpty()) {
        QCOMPARE(said.size(), mails * lines.size());
        for (const QString &line : said.filter(QStringLiteral("Email for M5 ")))
            QVERIFY2(m4.contains(QString(line).replace(QStringLiteral("M5"), QStringLiteral("M4"))), qPrintable(line));
    } else {
        const QStringList others = said.filter(QStringLiteral("Email for M5 "));
        QCOMPARE(others.size(), m5.size());
        for (int i = 0; i < m5.size(); ++i)
            QVERIFY2(others.at(i).startsWith(m5.at(i)), qPrintable(others.at(i)));
        QCOMPARE(said.size(), m4.size() + others.size());
    }
    // Each line goes to the log file too, and it is the only line there of
    // its failure (a line said again, as often): every warning names the
    // mail's alarm.
    for (const QString &line : std::as_const(said))
        QVERIFY2(g_warnings.filter(line).size() == said.count(line), qPrintable(line));
    QCOMPARE(g_warnings.size(), said.size());
    for (const QString &warning : std::as_const(g_warnings))
        QVERIFY2(warning.contains(QLatin1String("Email for M")), qPrintable(warning));
    if (how == QLatin1String("down, back")) {
        waitingAtRestart.sort();
        QCOMPARE(waitingAtRestart, (QStringList{QStringLiteral("M4"), QStringLiteral("M5")}));
    }
    const QList<QByteArray> got = peer.mails();
    QCOMPARE(got.size(), stored);
    if (how == QLatin1String("dropstored=1")) {
        // The two copies are one mail to a mail program: the same Message-ID.
        const auto messageId = [](const QByteArray &mail) {
            const qsizetype at = mail.indexOf("\nMessage-ID: <");
            return at < 0 ? QByteArray() : mail.mid(at, mail.indexOf('\n', at + 1) - at);
        };
        QVERIFY(!messageId(got.at(0)).isEmpty());
        QCOMPARE(messageId(got.at(0)), messageId(got.at(1)));
    }
    if (how == QLatin1String("silent"))
        QCOMPARE(held.size(), 6); // six tries, the quit's the last
    qDeleteAll(held);
}

void TestSmtp::endlessReplyIsBounded()
{
    // A TLS server that answers with "220-" lines for ever.
    PeerProcess flood;
    const quint16 port = PeerProcess::freeTcpPort();
    QVERIFY(flood.start(QStringLiteral("/usr/bin/python3"),
                        {QString::fromLocal8Bit(qgetenv("DOZ_SOURCE_DIR")) + QStringLiteral("/tests/notify/smtpflood.py"),
                         QStringLiteral("127.0.0.1"), QString::number(port), m_peer.certFile(), m_peer.keyFile()}));
    QVERIFY2(flood.waitForOutput("FLOOD listening", 20000), flood.output().constData());

    auto *client = new Smtp(kUser, kPassword, QStringLiteral("127.0.0.1"), port, 30000);
    client->addCaCertificates(m_peer.caCertificates());
    QSignalSpy failed(client, &Smtp::failed);
    QPointer<Smtp> alive(client);
    client->sendMail(kUser, kRecipient, QStringLiteral("Sentravox"), QStringLiteral("x"));
    // Well before the 30 s reply time-out: the reply is refused at its bound.
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
    QVERIFY2(failed.at(0).at(0).toString().contains(QStringLiteral("over-long")),
             qPrintable(failed.at(0).at(0).toString()));
    QTRY_VERIFY(alive.isNull());
    // The client closed the connection, which ends the flood.
    QVERIFY(flood.waitForOutput("FLOOD ended", 10000));
    flood.stop();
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
        QVERIFY(!dispatcher.enqueue(QStringLiteral("GW"), QStringLiteral("x"),
                                    MailAccount{host, port, user, kPassword, recipient}));
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.at(0).at(0).toString().startsWith(QStringLiteral("Email for GW not sent: ")));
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
    QVERIFY(dispatcher.enqueue(QStringLiteral("A"), QStringLiteral("ALARM A:  Connection to device lost;\r"), account()));
    QVERIFY(dispatcher.enqueue(QStringLiteral("B"), QStringLiteral("ALARM B:  E1 FAILED;\r"), account()));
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
    QVERIFY(dispatcher.enqueue(QStringLiteral("GW"), QStringLiteral("after failure"), account()));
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

void TestSmtp::boundNamesEveryAlarmLeftOut()
{
    // The mails under way and waiting fill the bound: each alarm beyond it is
    // named in a line of its own, in the live log and the log file; none of
    // those taken is lost.
    MailDispatcher dispatcher;
    dispatcher.setExtraCaCertificates(m_peer.caCertificates());
    const QString body = QStringLiteral("ALARM S00:  E1 FAILED;\r");
    dispatcher.setLimits(2, 7 * MailDispatcher::mailBytes(QStringLiteral("S00"), body));
    QSignalSpy statuses(&dispatcher, &MailDispatcher::mailStatus);
    QSignalSpy lines(&dispatcher, &MailDispatcher::generalMessage);
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    QStringList taken;
    QStringList expected;
    for (int i = 0; i < 20; ++i) {
        const QString alarm = QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
        if (dispatcher.enqueue(alarm, QString(body).replace(QStringLiteral("S00"), alarm), account()))
            taken.append(alarm);
        else
            expected.append(QStringLiteral("Email for %1 not sent: too many alarm mails are waiting").arg(alarm));
    }
    QCOMPARE(taken.size(), 7); // two running, five waiting
    QCOMPARE(dispatcher.running(), 2);
    QCOMPARE(dispatcher.queued(), 5);
    QCOMPARE(dispatcher.waitingAlarms(), taken);
    QStringList said;
    for (const QList<QVariant> &args : std::as_const(lines))
        said.append(args.first().toString());
    QCOMPARE(said, expected);
    for (const QString &line : std::as_const(expected))
        QVERIFY2(g_warnings.filter(line).size() == 1, qPrintable(line));
    QTRY_COMPARE_WITH_TIMEOUT(statuses.size(), 7, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(dispatcher.settled(), 10000);
    QCOMPARE(dispatcher.waitingBytes(), 0);
    QStringList stored = storedAlarms(m_peer.mails().mid(m_mailsBefore));
    stored.sort();
    QCOMPARE(stored, taken); // each once
}

// A site that loses power raises its alarms all at once, while the mail
// server may be down as well, for a minute or for an hour: every alarm's mail
// goes once the server is back, in the order of the alarms, four dialogues at
// a time, each dated with its alarm's time. No mail is given up meanwhile: not
// the first ones, whose tries run out first, while later ones wait behind
// them, nor one that waits alone for longer than the schedule. The server is a
// real one, down and then up; the retry clock is the test's, so an hour goes
// by at once. Beyond the bound of what waits, the alarms left without a mail
// are named and the mails that wait keep their places.
void TestSmtp::manyAlarmsThroughAnOutage_data()
{
    QTest::addColumn<int>("alarms");    // raised evenly through `raiseSec`
    QTest::addColumn<int>("raiseSec");  // 0: all at once
    QTest::addColumn<int>("outageSec"); // the server is back after it
    QTest::addColumn<int>("room");      // mails the bound holds (0: the dispatcher's own bound)
    QTest::newRow("100 alarms, back after 90 s") << 100 << 90 << 90 << 0;
    QTest::newRow("1,000 alarms, back after 5 min") << 1000 << 300 << 300 << 0;
    QTest::newRow("200 alarms, room for 120") << 200 << 300 << 300 << 120;
    // Just longer than the retry schedule (1, 2, 4 minutes).
    QTest::newRow("100 alarms at once, back after 8 min") << 100 << 0 << 480 << 0;
    QTest::newRow("20 alarms at once, back after 8 min") << 20 << 0 << 480 << 0;
    QTest::newRow("20 alarms at once, back after an hour") << 20 << 0 << 3600 << 0;
    QTest::newRow("20 alarms through an hour") << 20 << 3600 << 3600 << 0;
    // Each mail alone for longer than the schedule.
    QTest::newRow("3 alarms 20 min apart, back after an hour") << 3 << 3600 << 3600 << 0;
}

void TestSmtp::manyAlarmsThroughAnOutage()
{
    QFETCH(int, alarms);
    QFETCH(int, raiseSec);
    QFETCH(int, outageSec);
    QFETCH(int, room);
    SmtpsPeer peer;
    QVERIFY2(peer.start(kUser, kPassword), qPrintable(peer.error()));
    peer.stop();
    qint64 now = 0;
    MailDispatcher dispatcher;
    dispatcher.setClock([&now] { return now; });
    dispatcher.setExtraCaCertificates(peer.caCertificates());
    const auto bodyOf = [](const QString &alarm) { return QStringLiteral("ALARM %1:  Connection to device lost;\r").arg(alarm); };
    const auto alarmOf = [](int i) { return QStringLiteral("Site/GW-%1").arg(i, 4, 10, QLatin1Char('0')); };
    const qint64 outage = qint64(outageSec) * 1000;
    const auto raisedAt = [alarms, raiseSec](int i) { return qint64(raiseSec) * 1000 * i / alarms; };
    // The alarms' times as the station's clock on the wall tells them.
    const QDateTime wall(QDate(2024, 3, 15), QTime(9, 0));
    if (room > 0)
        dispatcher.setLimits(4, room * MailDispatcher::mailBytes(alarmOf(0), bodyOf(alarmOf(0))));
    QCOMPARE(dispatcher.waitingBytes(), 0);
    QSignalSpy statuses(&dispatcher, &MailDispatcher::mailStatus);
    QStringList said;
    connect(&dispatcher, &MailDispatcher::generalMessage, this, [&said](const QString &line) { said.append(line); });
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    const MailAccount to{QStringLiteral("127.0.0.1"), QString::number(peer.port()), kUser, kPassword, kRecipient};
    QStringList taken;
    QStringList leftOut;
    QHash<QString, QDateTime> raised;
    int mostAtOnce = 0;
    // Through the outage: the alarms at their times, and the clock moved on
    // by 20 s at most between them, each time what is due tried.
    constexpr qint64 tick = 20000;
    int next = 0;
    for (qint64 t = 0; next < alarms || t < outage;) {
        now = t;
        dispatcher.retryDue();
        mostAtOnce = qMax(mostAtOnce, dispatcher.running());
        for (; next < alarms && raisedAt(next) <= now; ++next) {
            const QString alarm = alarmOf(next);
            raised.insert(alarm, wall.addMSecs(raisedAt(next)));
            (dispatcher.enqueue(alarm, bodyOf(alarm), to, raised.value(alarm)) ? taken : leftOut).append(alarm);
            mostAtOnce = qMax(mostAtOnce, dispatcher.running());
        }
        // The tries the server refused come back before the clock moves on.
        QTRY_COMPARE_WITH_TIMEOUT(dispatcher.running(), 0, 20000);
        t = qMin(t + tick, next < alarms ? raisedAt(next) : outage);
    }
    QCOMPARE(taken.size() + leftOut.size(), alarms);
    QCOMPARE(taken.size(), room > 0 ? room : alarms);
    QCOMPARE(dispatcher.waitingAlarms(), taken); // none dropped, in order
    QVERIFY2(statuses.isEmpty(), qPrintable(said.filter(QStringLiteral(" not sent")).join(QLatin1Char('\n'))));
    QCOMPARE(peer.mails().size(), 0);
    // Back: every mail goes once its first one's next try is due.
    now = outage;
    QVERIFY2(peer.restart(), qPrintable(peer.error()));
    const QDeadlineTimer limit(240000);
    while (!dispatcher.settled() && !limit.hasExpired()) {
        now += 60000;
        dispatcher.retryDue();
        mostAtOnce = qMax(mostAtOnce, dispatcher.running());
        QTRY_VERIFY_WITH_TIMEOUT(dispatcher.settled() || dispatcher.running() == 0, 120000);
    }
    QVERIFY(dispatcher.settled());
    // Within the schedule's last gap (4 minutes) after the server's return.
    QVERIFY2(now <= outage + 240000, qPrintable(QString::number(now)));
    QCOMPARE(dispatcher.waitingBytes(), 0);
    QStringList failed;
    for (const QList<QVariant> &args : std::as_const(statuses)) {
        if (args.at(0).toString() != Smtp::sentText())
            failed.append(args.at(1).toString());
    }
    QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("%1 of %2 given up: ").arg(failed.size()).arg(taken.size())
                                          + failed.join(QStringLiteral(", "))));
    QCOMPARE(statuses.size(), taken.size());
    const QStringList stored = storedAlarms(peer.mails());
    QCOMPARE(stored.size(), taken.size());
    QStringList once = stored;
    once.sort();
    QCOMPARE(once, taken); // each exactly once
    QString why;
    QVERIFY2(inOrder(stored, taken, 4, &why), qPrintable(why));
    QVERIFY2(mostAtOnce <= 4, qPrintable(QString::number(mostAtOnce)));
    const int peak = peakDialogues(peer.output());
    QVERIFY2(peak >= 1 && peak <= 4, qPrintable(QString::number(peak)));
    // Each mail dated with its alarm's time (to the second), not the time it went.
    for (const QByteArray &mail : peer.mails()) {
        const QString alarm = storedAlarms({mail}).constFirst();
        const qsizetype at = mail.indexOf("\nDate: ");
        QVERIFY2(at >= 0, mail.left(300).constData());
        const QString date = QString::fromLatin1(mail.mid(at + 7, mail.indexOf('\r', at) - at - 7));
        const QDateTime expected = raised.value(alarm);
        QCOMPARE(QDateTime::fromString(date, Qt::RFC2822Date), expected.addMSecs(-expected.time().msec()));
    }
    // What was said: the mails' tries for now, each naming its alarm and when
    // it is tried again; the alarms beyond the bound by name; nothing given
    // up. Each line once in the log file.
    QStringList expectedLeftOut;
    for (const QString &alarm : std::as_const(leftOut))
        expectedLeftOut.append(QStringLiteral("Email for %1 not sent: too many alarm mails are waiting").arg(alarm));
    QCOMPARE(said.filter(QStringLiteral(" not sent: ")), expectedLeftOut);
    const QStringList retries = said.filter(QStringLiteral(" not sent yet: "));
    QCOMPARE(retries.size() + expectedLeftOut.size(), said.size());
    QVERIFY(!retries.isEmpty());
    for (const QString &line : retries)
        QVERIFY2(line.startsWith(QStringLiteral("Email for Site/GW-")) && line.contains(QStringLiteral("; it is tried again in ")),
                 qPrintable(line));
    QCOMPARE(g_warnings.size(), said.size());
}

void TestSmtp::linesNameTheAlarm_data()
{
    QTest::addColumn<QString>("reject"); // the server's 535 reply: lines x characters
    QTest::newRow("ten mails, one refused with the usual reply") << QString();
    QTest::newRow("ten mails, one refused with a line of 60,000 characters") << QStringLiteral("1x60000");
    QTest::newRow("ten mails, one refused with a reply of 300 lines") << QStringLiteral("300x200");
}

void TestSmtp::linesNameTheAlarm()
{
    // Ten alarms mail at once and one mail fails: each outcome names its
    // alarm, and the server's words come into the live log and the log file
    // as one short line.
    QFETCH(QString, reject);
    SmtpsPeer peer;
    QVERIFY2(peer.start(kUser, kPassword, 0,
                        reject.isEmpty() ? QStringList() : QStringList{QStringLiteral("reject=") + reject}),
             qPrintable(peer.error()));
    MailDispatcher dispatcher;
    dispatcher.setExtraCaCertificates(peer.caCertificates());
    dispatcher.setLimits(10);
    QSignalSpy statuses(&dispatcher, &MailDispatcher::mailStatus);
    QSignalSpy lines(&dispatcher, &MailDispatcher::generalMessage);
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    for (int i = 0; i < 10; ++i) {
        const QString alarm = QStringLiteral("Site/GW-%1").arg(i);
        QVERIFY(dispatcher.enqueue(alarm, QStringLiteral("ALARM %1:  E1 FAILED;\r").arg(alarm),
                                   MailAccount{QStringLiteral("127.0.0.1"), QString::number(peer.port()), kUser,
                                               i == 7 ? QStringLiteral("wrong") : kPassword, kRecipient}));
    }
    QTRY_COMPARE_WITH_TIMEOUT(statuses.size(), 10, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(dispatcher.running(), 0, 10000);
    qInstallMessageHandler(previous);
    QStringList sent;
    QString failedAlarm;
    for (const QList<QVariant> &args : statuses) {
        if (args.at(0).toString() == Smtp::sentText())
            sent.append(args.at(1).toString());
        else
            failedAlarm = args.at(1).toString();
    }
    sent.sort();
    QCOMPARE(sent.size(), 9);
    QVERIFY(!sent.contains(QStringLiteral("Site/GW-7")));
    QCOMPARE(failedAlarm, QStringLiteral("Site/GW-7"));
    QCOMPARE(MailDispatcher::sentLine(sent.first()), QStringLiteral("Email sent for Site/GW-0"));
    QCOMPARE(lines.size(), 1);
    const QString line = lines.at(0).at(0).toString();
    QVERIFY2(line.startsWith(QStringLiteral("Email for Site/GW-7 not sent: Unexpected reply from SMTP server: 535")),
             qPrintable(line));
    QVERIFY2(line.size() <= 50 + Smtp::MaxReasonLength, qPrintable(QString::number(line.size())));
    QVERIFY(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')));
    QVERIFY(!g_warnings.isEmpty());
    for (const QString &warning : std::as_const(g_warnings))
        QVERIFY2(warning.size() <= 50 + Smtp::MaxReasonLength, qPrintable(warning.left(200)));
    QCOMPARE(peer.mails().size(), 9);
}

// The station quits: the mails under way and waiting get the quit's few
// seconds (one that waits to be tried again is tried at once, and a refusal
// then is the last); every mail that did not reach the server is named, in
// the live log and the log file.
void TestSmtp::quitLetsMailsGoAndNamesTheRest_data()
{
    QTest::addColumn<QString>("option"); // the server's
    QTest::addColumn<int>("mails");
    QTest::addColumn<bool>("waitForRetry"); // the quit comes while the first mail waits to be tried again
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("mails go within the wait") << QString() << 3 << false << 3 << QStringList();
    QTest::newRow("a mail to be tried later goes at once")
        << QStringLiteral("greylist=1") << 1 << true << 1
        << QStringList{QStringLiteral("Email for GW-0 not sent yet: ")};
    QTest::newRow("refused again: the last try")
        << QStringLiteral("greylist=5") << 1 << true << 0
        << QStringList{QStringLiteral("Email for GW-0 not sent yet: "),
                       QStringLiteral("Email for GW-0 not sent after 2 tries: ")};
    // The server took every mail and holds back its answer to QUIT: nothing
    // waits, nothing is named.
    QTest::newRow("the answer to QUIT held back") << QStringLiteral("holdquit") << 4 << false << 4 << QStringList();
    QTest::newRow("a server that does not answer")
        << QStringLiteral("stall") << 2 << false << 0
        << QStringList{QStringLiteral("Email for GW-0 not sent: the station quits"),
                       QStringLiteral("Email for GW-1 not sent: the station quits")};
}

void TestSmtp::quitLetsMailsGoAndNamesTheRest()
{
    QFETCH(QString, option);
    QFETCH(int, mails);
    QFETCH(bool, waitForRetry);
    QFETCH(int, stored);
    QFETCH(QStringList, lines);
    SmtpsPeer peer;
    QVERIFY2(peer.start(kUser, kPassword, 0, option.isEmpty() ? QStringList() : QStringList{option}),
             qPrintable(peer.error()));
    MailDispatcher dispatcher;
    dispatcher.setExtraCaCertificates(peer.caCertificates());
    dispatcher.setLimits(1); // one dialogue at a time: the others wait in the queue
    dispatcher.setRetry(3, 600000); // far beyond any quit
    QSignalSpy said(&dispatcher, &MailDispatcher::generalMessage);
    for (int i = 0; i < mails; ++i)
        QVERIFY(dispatcher.enqueue(QStringLiteral("GW-%1").arg(i), QStringLiteral("ALARM GW-%1:  E1 FAILED;\r").arg(i),
                                   MailAccount{QStringLiteral("127.0.0.1"), QString::number(peer.port()), kUser,
                                               kPassword, kRecipient}));
    if (waitForRetry)
        QTRY_COMPARE_WITH_TIMEOUT(dispatcher.retrying(), 1, 20000);
    if (option == QLatin1String("stall"))
        QTRY_COMPARE_WITH_TIMEOUT(peer.countOutput("STALLED"), 1, 20000);
    QCOMPARE(dispatcher.waitingAlarms().size(), mails);
    dispatcher.beginQuit();
    // The quit's wait (long enough for the mails a server takes).
    const QDeadlineTimer wait(option == QLatin1String("stall") ? 1000 : 20000);
    while (!dispatcher.settled() && !wait.hasExpired())
        QTest::qWait(20);
    QCOMPARE(dispatcher.settled(), option != QLatin1String("stall"));
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    const QStringList got = dispatcher.abandonForQuit();
    qInstallMessageHandler(previous);
    QVERIFY(dispatcher.settled());
    QVERIFY(dispatcher.waitingAlarms().isEmpty());
    QCOMPARE(peer.mails().size(), stored);
    QStringList all;
    for (const QList<QVariant> &args : said)
        all.append(args.first().toString());
    QCOMPARE(all.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(all.at(i).startsWith(lines.at(i)), qPrintable(all.at(i)));
    // The quit's own lines: returned, and warnings for the log file.
    QCOMPARE(got, option == QLatin1String("stall") ? lines : QStringList());
    for (const QString &line : got)
        QVERIFY2(g_warnings.filter(line).size() == 1, qPrintable(g_warnings.join(QLatin1Char('|'))));
}

QTEST_GUILESS_MAIN(TestSmtp)
#include "tst_smtp.moc"
