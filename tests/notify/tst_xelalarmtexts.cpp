// A XEL-08 that calls in over its link with no name and no loop names (none
// travel on the link), and whose first loop goes into alarm, in English,
// Ukrainian and Russian: the node is named after its identity; the SMS on a
// pty modem, the mail in a TLS SMTP server, the live log, the form's log and
// the history name the loop by its label as the notification dialog shows it,
// and number it 1 as every screen does; the stored row keeps the loop's index.
#include <QtTest>

#include <QDir>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTreeWidgetItem>

#include <memory>

#include "app/mainwindow.h"
#include "app/stationtranslations.h"
#include "core/eventcodes.h"
#include "core/eventtable.h"
#include "core/gatewaydesc.h"
#include "notify/gsmmodem.h"
#include "notify/notificationcenter.h"
#include "scriptedmodem.h"
#include "smtpspeer.h"
#include "stationtesthelpers.h"
#include "store/storerows.h"
#include "xel/xelform.h"
#include "xellinkpeer.h"

namespace {

const QString kUser = QStringLiteral("station@example.test");
const QString kPassword = QStringLiteral("s3cret");
constexpr quint64 kIdentity = 9501;

QStringList lines(const LogListModel &model, int role)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row).data(role).toString();
    return out;
}

} // namespace

class TestXelAlarmTexts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void loopAlarmOfANamelessLinkNode_data();
    void loopAlarmOfANamelessLinkNode();

private:
    SmtpsPeer m_smtp;
    ScriptedModem m_modem;
    QString m_oldCwd;
    std::unique_ptr<QTemporaryDir> m_dir;
    MainWindow *m_window = nullptr;
    QTranslator m_toolkit;
    QTranslator m_program;
};

void TestXelAlarmTexts::initTestCase()
{
    QVERIFY2(m_smtp.start(kUser, kPassword), qPrintable(m_smtp.error()));
    QVERIFY2(m_modem.start(), qPrintable(m_modem.error()));
    m_oldCwd = QDir::currentPath();
}

void TestXelAlarmTexts::cleanup()
{
    deleteStation(m_window);
    m_window = nullptr;
    QCoreApplication::removeTranslator(&m_program);
    QCoreApplication::removeTranslator(&m_toolkit);
    QLocale::setDefault(QLocale::c());
    QDir::setCurrent(m_oldCwd);
    m_dir.reset();
    m_modem.clear();
}

void TestXelAlarmTexts::loopAlarmOfANamelessLinkNode_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("phrase"); // the loop in the alarm texts
    QTest::addColumn<QString>("line");   // the live log's line
    QTest::newRow("English") << 0 << QStringLiteral(" Loop #1;")
                             << QStringLiteral(" - Loop 1 (Loop #1) is went into alarm state");
    QTest::newRow("Ukrainian") << 1 << QString::fromUtf8(" Шлейф №1;")
                               << QString::fromUtf8(" - Шлейф 1 (Шлейф №1) перейшов у стан тривоги");
    QTest::newRow("Russian") << 2 << QString::fromUtf8(" Шлейф №1;")
                             << QString::fromUtf8(" - Шлейф 1 (Шлейф №1) перешёл в состояние тревоги");
}

void TestXelAlarmTexts::loopAlarmOfANamelessLinkNode()
{
    QFETCH(int, language);
    QFETCH(QString, phrase);
    QFETCH(QString, line);

    // The language as the station installs it at start, before its window.
    StationTranslations::install(language, m_toolkit, m_program);
    m_dir = std::make_unique<QTemporaryDir>();
    QString ignored;
    QVERIFY(enterStationDir(*m_dir, &ignored));
    const StationPorts ports = freeStationPorts();
    m_window = new MainWindow(nullptr, ports);

    NotificationSettings &s = m_window->alarmCentre()->notificationSettings();
    s.phone1 = QStringLiteral("+1001");
    s.phoneMask1 = NotificationSettings::NotifySms;
    s.stubMask1 = NotificationSettings::NotifySms | NotificationSettings::NotifyEmail;
    s.smtpServer = QStringLiteral("127.0.0.1");
    s.smtpPort = QString::number(m_smtp.port());
    s.smtpUser = kUser;
    s.smtpPassword = kPassword;
    s.smtpRecipient = QStringLiteral("operator@example.test");
    m_window->alarmCentre()->notificationCenter()->setExtraCaCertificates(m_smtp.caCertificates());
    m_window->sltEnableMail(true);
    s.savedModem->atPortName = m_modem.stationPort(ScriptedModem::At);
    s.savedModem->pcuiPortName = m_modem.stationPort(ScriptedModem::Status);
    s.savedModem->audioPortName = m_modem.stationPort(ScriptedModem::Audio);
    s.connectRequested = true;
    m_window->changeSettMod();
    QVERIFY(m_window->alarmCentre()->modemReady());
    GsmModem *gsm = m_window->alarmCentre()->notificationCenter()->modem();
    QTRY_VERIFY(!gsm->isBusy());
    m_modem.clear();
    const int mails = int(m_smtp.mails().size());

    // The controller calls in with an empty name; its first loop is in alarm.
    XelLinkPeer peer(kIdentity, QByteArray());
    XelStatusFrame status = XelLinkPeer::quietStatus();
    status.loopState[0] = 2;
    peer.setStatus(status);
    peer.connectTo(ports.xelLink);
    GatewayDesc *node = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((node = [this] {
        for (GatewayDesc *d : m_window->nodeRegistry().nodes)
            if (d->type == GatewayDesc::Xel && quint64(d->macID) == kIdentity)
                return d;
        return static_cast<GatewayDesc *>(nullptr);
    }()) != nullptr, 10000);
    const QString name = QStringLiteral("XEL-08 9501");
    QCOMPARE(node->name, name);
    QCOMPARE(node->treeItem->text(0), name);

    // The texts away from the screen.
    const QString text = QStringLiteral("ALARM ") + name + QStringLiteral(": ") + phrase;
    QTRY_COMPARE_WITH_TIMEOUT(m_modem.delivered().size(), 1, 20000);
    QCOMPARE(m_modem.delivered().first().text, text);
    QTRY_COMPARE_WITH_TIMEOUT(m_smtp.mails().size(), mails + 1, 20000);
    const QByteArray mail = m_smtp.mails().last();
    QVERIFY2(mail.contains("\r\n\r\n" + text.toUtf8() + "\r\n"), mail.constData());

    // The texts on the screen: the live log and the form's own log.
    m_window->alarmCentre()->closeEventPass();
    const LogListModel &live = m_window->storeController()->logModel();
    const int at = int(lines(live, LogListModel::TextRole).indexOf(line));
    QVERIFY2(at >= 0, qPrintable(lines(live, LogListModel::TextRole).join(QLatin1Char('|'))));
    QCOMPARE(live.index(at).data(LogListModel::SourceRole).toString(), name);
    auto *form = qobject_cast<XelForm *>(node->form);
    QVERIFY(form);
    QVERIFY2(form->logLines().filter(line).size() == 1, qPrintable(form->logLines().join(QLatin1Char('|'))));

    // The history reads the stored row through the same text; the row keeps
    // the loop's index as its channel.
    const QDateTime now = QDateTime::currentDateTime();
    m_window->histRequest(HistoryQuery::build(now.addSecs(-3600), now.addSecs(3600), HistoryQuery::AllKind, {},
                                              node->id, false));
    const QStringList history = lines(m_window->storeController()->historyModel(), LogListModel::TextRole);
    QCOMPARE(history.filter(line).size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(storedRows(QStringLiteral("database.db3"),
                                         QStringLiteral("SELECT channel FROM logdata WHERE id = %1 AND type = %2")
                                             .arg(node->id)
                                             .arg(EventCode::LoopState + 2)),
                              QStringList{QStringLiteral("0")}, 10000);
    peer.close();
}

int main(int argc, char **argv)
{
    TestXelAlarmTexts test;
    return runWithPrivateSettings(&test, argc, argv);
}

#include "tst_xelalarmtexts.moc"
