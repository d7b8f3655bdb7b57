// A XEL-08 that calls in over its link with no name and no loop or input names
// (none travel on the link), and whose first loop or second 220 V input goes
// into alarm, in English, Ukrainian and Russian: the node is named after its
// identity; the SMS on a pty modem, the mail in a TLS SMTP server, the live
// log, the form's log and the history name the loop or input by its label as
// the notification dialog shows it, and number it from 1 as every screen does
// (an input's phrase in the SMS and mail is by its number alone); the stored
// row keeps the loop's or input's index. A loop's or input's trap from a
// controller on an address reads alike in the form's log, the live log and
// the history too, in each language, as the event-type table words it.
#include <QDateTime>
#include <QLocale>
#include <QTest>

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
#include "core/xeldesc.h"
#include "tree/treecontroller.h"
#include "app/deviceforms.h"
#include "xel/xelform.h"
#include "xellinkpeer.h"
#include "xelsimulator.h"

namespace {

const QString kUser = QStringLiteral("station@example.test");
const QString kPassword = QStringLiteral("s3cret");
constexpr quint64 kIdentity = 9501;

QStringList texts(const LogListModel &model, int role)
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
    void alarmOfANamelessLinkNode_data();
    void alarmOfANamelessLinkNode();
    void trapLinesReadAlike_data();
    void trapLinesReadAlike();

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

void TestXelAlarmTexts::alarmOfANamelessLinkNode_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("input");     // input 2 in alarm, else loop 1
    QTest::addColumn<QString>("phrase"); // the loop or input in the alarm texts
    QTest::addColumn<QString>("line"); // the line of the live log, the history and the form's own log
    const QString loopLine = QStringLiteral(" - Loop 1 (Loop #1) is went into alarm state");
    QTest::newRow("loop, English") << 0 << false << QStringLiteral(" Loop #1;") << loopLine;
    const QString loopLineUk = QString::fromUtf8(" - Шлейф 1 (Шлейф №1) перейшов у стан тривоги");
    QTest::newRow("loop, Ukrainian") << 1 << false << QString::fromUtf8(" Шлейф №1;") << loopLineUk;
    const QString loopLineRu = QString::fromUtf8(" - Шлейф 1 (Шлейф №1) перешёл в состояние тревоги");
    QTest::newRow("loop, Russian") << 2 << false << QString::fromUtf8(" Шлейф №1;") << loopLineRu;
    const QString inputPhrase = QStringLiteral(" Alarm operation of the sensor 220V input #2;");
    QTest::newRow("input, English")
        << 0 << true << inputPhrase << QStringLiteral(" - Voltage present 220 V input #2 (Input 220V #2) - Alarm state");
    QTest::newRow("input, Ukrainian")
        << 1 << true << inputPhrase
        << QString::fromUtf8(" - Наявність напруги 220 В, вхід №2 (Вхід 220 В №2) - тривога");
    QTest::newRow("input, Russian")
        << 2 << true << inputPhrase
        << QString::fromUtf8(" - Наличие напряжения 220 В, вход №2 (Вход 220 В №2) - тревога");
}

void TestXelAlarmTexts::alarmOfANamelessLinkNode()
{
    QFETCH(int, language);
    QFETCH(bool, input);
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
    s.ac220Mask2 = NotificationSettings::NotifySms | NotificationSettings::NotifyEmail;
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

    // The controller calls in with an empty name; its first loop or its second
    // input is in alarm.
    XelLinkPeer peer(kIdentity, QByteArray());
    XelStatusFrame status = XelLinkPeer::quietStatus();
    if (input)
        status.input220State[1] = 2;
    else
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

    // The texts on the screen: the live log and the form's own log, which
    // render the loop or input alike.
    m_window->alarmCentre()->closeEventPass();
    const LogListModel &live = m_window->storeController()->logModel();
    const int at = int(texts(live, LogListModel::TextRole).indexOf(line));
    QVERIFY2(at >= 0, qPrintable(texts(live, LogListModel::TextRole).join(QLatin1Char('|'))));
    QCOMPARE(live.index(at).data(LogListModel::SourceRole).toString(), name);
    auto *form = qobject_cast<XelForm *>(node->form);
    QVERIFY(form);
    QVERIFY2(form->logLines().filter(line).size() == 1, qPrintable(form->logLines().join(QLatin1Char('|'))));

    // The history reads the stored row through the same text; the row keeps
    // the loop's or input's index as its channel.
    const QDateTime now = QDateTime::currentDateTime();
    m_window->histRequest(HistoryQuery::build(now.addSecs(-3600), now.addSecs(3600), HistoryQuery::AllKind, {},
                                              node->id, false));
    const QStringList history = texts(m_window->storeController()->historyModel(), LogListModel::TextRole);
    QCOMPARE(history.filter(line).size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(storedRows(QStringLiteral("database.db3"),
                                         QStringLiteral("SELECT channel FROM logdata WHERE id = %1 AND type = %2")
                                             .arg(node->id)
                                             .arg(input ? EventCode::Input220State + 1 : EventCode::LoopState + 2)),
                              QStringList{input ? QStringLiteral("1") : QStringLiteral("0")}, 10000);
    peer.close();
}

void TestXelAlarmTexts::trapLinesReadAlike_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("specific");    // 4 a 220 V input, 5 a loop
    QTest::addColumn<QList<int>>("values"); // its index, its new state
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("channel");
    // The trap's line and the line of the state it brings, if any: each reads
    // so in the form's log, the live log and the history.
    QTest::addColumn<QStringList>("lines");
    const struct
    {
        const char *title;
        int language;
        const char *inputOff[2];     // input 2 (index 1) off: in alarm
        const char *inputMissing[2]; // input 1 (index 0) missing: the disconnected trap, inactive
        const char *loopFire[2];     // loop 2 (index 1) fire
        const char *loopNone;        // loop 9 (index 8): the controller has no such loop
    } rows[] = {
        {"English", 0,
         {" - Trap: Changing the status of the sensor 220V input #2: Off",
          " - Voltage present 220 V input #2 (Generator) - Alarm state"},
         {" - Trap: Voltage present 220 V input #1: Disconnected state",
          " - Voltage present 220 V input #1 (Ввод 1) - Inactive state"},
         {" - Trap: Change of loop condition #2: Fire", " - Loop 2 (Склад) is in a state of fire alarm"},
         " - Trap: Change of loop condition #65535: Norm"},
        {"Ukrainian", 1,
         {" - Trap: зміна стану датчика входу 220 В №2: вимк.", " - Наявність напруги 220 В, вхід №2 (Generator) - тривога"},
         {" - Trap: наявність напруги 220 В, вхід №1: відключено",
          " - Наявність напруги 220 В, вхід №1 (Ввод 1) - неактивний"},
         {" - Trap: зміна стану шлейфу №2: пожежа", " - Шлейф 2 (Склад) у стані пожежної тривоги"},
         " - Trap: зміна стану шлейфу №65535: норма"},
        {"Russian", 2,
         {" - Trap: изменение состояния датчика входа 220 В №2: выкл.",
          " - Наличие напряжения 220 В, вход №2 (Generator) - тревога"},
         {" - Trap: наличие напряжения 220 В, вход №1: отключено",
          " - Наличие напряжения 220 В, вход №1 (Ввод 1) - неактивен"},
         {" - Trap: изменение состояния шлейфа №2: пожар", " - Шлейф 2 (Склад) в состоянии пожарной тревоги"},
         " - Trap: изменение состояния шлейфа №65535: норма"},
    };
    const auto both = [](const char *const pair[2]) {
        return QStringList{QString::fromUtf8(pair[0]), QString::fromUtf8(pair[1])};
    };
    for (const auto &r : rows) {
        QTest::addRow("input off, %s", r.title) << r.language << 4 << QList<int>{1, 2}
                                                << int(EventCode::Input220Trap + 2) << 1 << both(r.inputOff);
        QTest::addRow("input missing, %s", r.title) << r.language << 4 << QList<int>{0, 3}
                                                    << int(EventCode::Input220Trap) << 0 << both(r.inputMissing);
        QTest::addRow("loop fire, %s", r.title) << r.language << 5 << QList<int>{1, 3} << int(EventCode::LoopTrap + 3)
                                                << 1 << both(r.loopFire);
        QTest::addRow("no such loop, %s", r.title) << r.language << 5 << QList<int>{8, 1}
                                                   << int(EventCode::LoopTrap + 1) << int(EventTable::NoChannel)
                                                   << QStringList{QString::fromUtf8(r.loopNone)};
    }
}

// The controller has names for its loops and inputs; a trap's line numbers
// the loop or input as the table's text does, in the form's log as in the
// logs that read the stored code and channel (the history reads the row).
void TestXelAlarmTexts::trapLinesReadAlike()
{
    QFETCH(int, language);
    QFETCH(int, specific);
    QFETCH(QList<int>, values);
    QFETCH(int, code);
    QFETCH(int, channel);
    QFETCH(QStringList, lines);

    StationTranslations::install(language, m_toolkit, m_program);
    m_dir = std::make_unique<QTemporaryDir>();
    QString ignored;
    QVERIFY(enterStationDir(*m_dir, &ignored));
    const StationPorts ports = freeStationPorts();
    m_window = new MainWindow(nullptr, ports);
    const QString device = QStringLiteral("127.0.0.31");
    auto *node = new GatewayDesc;
    node->type = GatewayDesc::Xel;
    node->name = QStringLiteral("XEL_traps");
    node->ipaddr = QHostAddress(device);
    node->parent = m_window->nodeRegistry().nodes.first();
    node->id = m_window->nodeRegistry().takeId();
    node->xelDesc = new XelDesc;
    node->xelDesc->stubName2 = QString::fromUtf8("Склад");
    node->xelDesc->ac220aName = QString::fromUtf8("Ввод 1");
    node->xelDesc->ac220bName = QStringLiteral("Generator");
    m_window->deviceForms()->createXelForm(node);
    auto *form = qobject_cast<XelForm *>(node->form);
    QVERIFY(form);
    m_window->treeController()->addXelNode(node);

    // The trap's event is stored by its code and channel, whatever its text.
    QVERIFY(XelSimulator::sendTrap(device, ports.snmpTrap, 6, specific, values));
    const QString stored = QStringLiteral("SELECT channel FROM logdata WHERE id = %1 AND type = %2").arg(node->id).arg(code);
    QTRY_COMPARE_WITH_TIMEOUT(storedRows(QStringLiteral("database.db3"), stored), QStringList{QString::number(channel)},
                              10000);

    m_window->alarmCentre()->closeEventPass();
    const LogListModel &live = m_window->storeController()->logModel();
    const QDateTime now = QDateTime::currentDateTime();
    m_window->histRequest(HistoryQuery::build(now.addSecs(-3600), now.addSecs(3600), HistoryQuery::AllKind, {},
                                              node->id, false));
    const QStringList history = texts(m_window->storeController()->historyModel(), LogListModel::TextRole);
    for (const QString &line : std::as_const(lines)) {
        const QStringList formLines = form->logLines().filter(line);
        QVERIFY2(formLines.size() == 1 && formLines.first().endsWith(line),
                 qPrintable(line + QStringLiteral(" in ") + form->logLines().join(QLatin1Char('|'))));
        const int at = int(texts(live, LogListModel::TextRole).indexOf(line));
        QVERIFY2(at >= 0, qPrintable(line + QStringLiteral(" in ") + texts(live, LogListModel::TextRole).join(QLatin1Char('|'))));
        QCOMPARE(live.index(at).data(LogListModel::SourceRole).toString(), node->name);
        QVERIFY2(history.contains(line), qPrintable(line + QStringLiteral(" in ") + history.join(QLatin1Char('|'))));
    }
}

int main(int argc, char **argv)
{
    TestXelAlarmTexts test;
    return runWithPrivateSettings(&test, argc, argv);
}

#include "tst_xelalarmtexts.moc"
