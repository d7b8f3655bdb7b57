// The real station program on a private display with one gateway at 127.0.0.2
// (the simulator on the fixed agent port), a scripted modem on pseudo-terminals
// and an SMTP server with TLS: the operator opens "Notification", the search
// finds the modem, Connect opens it; when the gateway stops answering, the SMS
// text reaches the modem and the mail the server, each once.
#include <QtTest>

#include <QImage>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUdpSocket>

#include "gatewaysimulator.h"
#include "scriptedmodem.h"
#include "smtpspeer.h"
#include "stationharness.h"
#include "stationtesthelpers.h"
#include "store/storerows.h"
#include "store/storeschema.h"

namespace {

const QString kDevice = QStringLiteral("127.0.0.2");
const QString kUser = QStringLiteral("station@example.test");
const QString kPassword = QStringLiteral("s3cret");

bool bindable(const QHostAddress &address, quint16 port)
{
    QUdpSocket s;
    return s.bind(address, port);
}

bool prepareDatabase(const QString &path, QString *error)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("e2e-prepare"));
        db.setDatabaseName(path);
        ok = db.open() && StoreSchema::createNew(db, error);
        NodeRow root;
        root.id = 0;
        root.name = QStringLiteral("Objects");
        NodeRow gateway;
        gateway.id = 1;
        gateway.name = QStringLiteral("east");
        gateway.type = 1;
        gateway.ipaddr = kDevice;
        for (const NodeRow &row : {root, gateway}) {
            const SqlStatement s = StoreRows::insertNode(row);
            QSqlQuery q(db);
            ok = ok && q.prepare(s.text);
            for (const QVariant &v : s.values)
                q.addBindValue(v);
            ok = ok && q.exec();
            if (!ok && error && error->isEmpty())
                *error = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("e2e-prepare"));
    return ok;
}

// Where `icon` is shown within `area` of `screen`: the centre of the best match
// over the usual icon sizes, by the sum of colour differences.
QPoint findIcon(const QImage &screen, const QImage &icon, const QRect &area)
{
    const QImage s = screen.copy(area).convertToFormat(QImage::Format_RGB32);
    const int rows = s.height();
    long best = -1;
    QPoint where;
    for (int size : {16, 18, 20, 22, 24, 28, 32}) {
        const QImage t = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y + size < qMin(rows, s.height()); ++y) {
            for (int x = 0; x + size < s.width(); ++x) {
                long sum = 0;
                int counted = 0;
                for (int ty = 0; ty < size && (best < 0 || sum < best * 2); ty += 2) {
                    const QRgb *sl = reinterpret_cast<const QRgb *>(s.constScanLine(y + ty));
                    const QRgb *tl = reinterpret_cast<const QRgb *>(t.constScanLine(ty));
                    for (int tx = 0; tx < size; tx += 2) {
                        if (qAlpha(tl[tx]) < 200)
                            continue;
                        const QRgb a = sl[x + tx];
                        sum += qAbs(qRed(a) - qRed(tl[tx])) + qAbs(qGreen(a) - qGreen(tl[tx]))
                               + qAbs(qBlue(a) - qBlue(tl[tx]));
                        ++counted;
                    }
                }
                if (counted < 10)
                    continue;
                const long norm = sum * 1000 / counted;
                if (best < 0 || norm < best) {
                    best = norm;
                    where = area.topLeft() + QPoint(x + size / 2, y + size / 2);
                }
            }
        }
    }
    return where;
}

} // namespace

class TestNotifyE2E : public QObject
{
    Q_OBJECT
private slots:
    void lostGatewayGivesOneSmsAndOneMail();
};

void TestNotifyE2E::lostGatewayGivesOneSmsAndOneMail()
{
    const QString missing = StationHarness::missingTools();
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("missing tools: ") + missing));
    if (!bindable(QHostAddress::Any, 162) || !bindable(QHostAddress::Any, 7754)
        || !bindable(QHostAddress(kDevice), 161))
        QSKIP("the station's fixed ports (162, 7754, 127.0.0.2:161) are not free here");

    SmtpsPeer smtp;
    QVERIFY2(smtp.start(kUser, kPassword), qPrintable(smtp.error()));
    ScriptedModem modem;
    QVERIFY2(modem.start(), qPrintable(modem.error()));
    QTemporaryDir rig;
    QFile list(rig.filePath(QStringLiteral("ports.txt")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    const QByteArray hw = "USB\\VID_12D1&PID_1001&MI_0";
    list.write(modem.stationPort(ScriptedModem::At).toUtf8() + '\t' + hw + "0\tusb-1-4\n"
               + modem.stationPort(ScriptedModem::Audio).toUtf8() + '\t' + hw + "1\tusb-1-4\n"
               + modem.stationPort(ScriptedModem::Status).toUtf8() + '\t' + hw + "2\tusb-1-4\n");
    list.close();
    qputenv("DOZ_PORT_LIST", list.fileName().toLocal8Bit());

    StationHarness h;
    QVERIFY(h.startDisplay(true));
    const QString db = h.workDir() + QStringLiteral("/database.db3");
    QString error;
    QVERIFY2(prepareDatabase(db, &error), qPrintable(error));
    {
        QSettings s(h.settingsFile(), QSettings::IniFormat);
        s.beginGroup(QStringLiteral("MainWindow/ModemWork"));
        s.setValue(QStringLiteral("IMEI"), QStringLiteral("350000000000001"));
        s.setValue(QStringLiteral("phone_1"), QStringLiteral("+1001"));
        s.setValue(QStringLiteral("tp_phone_not1"), 1);
        s.setValue(QStringLiteral("lost_conn_not"), 5);
        s.setValue(QStringLiteral("enbl_email"), true);
        s.setValue(QStringLiteral("smtp_server"), QStringLiteral("127.0.0.1"));
        s.setValue(QStringLiteral("smtp_port"), QString::number(smtp.port()));
        s.setValue(QStringLiteral("smtp_username"), kUser);
        // No keyring here: a password left in the file is used and kept there.
        s.setValue(QStringLiteral("smtp_password"), kPassword);
        s.setValue(QStringLiteral("smtp_recipient"), QStringLiteral("operator@example.test"));
        s.setValue(QStringLiteral("smtp_ca_file"), smtp.caFile());
        s.endGroup();
    }
    QTemporaryDir simDir;
    GatewaySimulator sim;
    QVERIFY2(sim.start({kDevice}, 161, simDir.path()), qPrintable(sim.errorString()));
    QVERIFY(h.startStation());
    const QStringList main = h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000);
    QCOMPARE(main.size(), 1);
    QTest::qWait(1500);

    // "Notification" on the tool bar, found by its icon.
    const QImage phone(QString::fromLocal8Bit(qgetenv("DOZ_SOURCE_DIR"))
                       + QStringLiteral("/resources/icons/icons8-офисный-телефон-зеленый-40.png"));
    QVERIFY(!phone.isNull());
    const QImage screen = h.screenshot();
    // The tool bar lies at the top of the main window.
    const QByteArray geometry = h.x(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), main.first()});
    const QRegularExpressionMatch pos =
        QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+)")).match(QString::fromLatin1(geometry));
    QVERIFY2(pos.hasMatch(), geometry.constData());
    const QSize mainSize = h.windowSize(main.first());
    // (the position given may be that of the client area below the frame's title)
    const QPoint at = findIcon(screen, phone,
                               QRect(pos.captured(1).toInt(), pos.captured(2).toInt() - 30, mainSize.width(), 60));
    qDebug() << "main window" << geometry << mainSize;
    if (qEnvironmentVariableIsSet("DOZ_E2E_SHOTS"))
        screen.save(qEnvironmentVariable("DOZ_E2E_SHOTS") + QStringLiteral("/toolbar.png"));
    qDebug() << "Notification button at" << at;
    h.x(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                    QStringLiteral("click"), QStringLiteral("1")});
    const QStringList dialog = h.waitForWindows(QStringLiteral("Alarm Notification"), 15000);
    QCOMPARE(dialog.size(), 1);
    // The search probes the modem.
    QTRY_COMPARE_WITH_TIMEOUT(modem.commands(), (QList<QByteArray>{"ATE0", "AT+CNUM", "ATI"}), 10000);
    QTest::qWait(500);
    // The "Modems" page, then "Connect" at its top right.
    const auto clickIn = [&](int x, int y) {
        h.x(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), dialog.first(),
                                        QString::number(x), QString::number(y), QStringLiteral("click"),
                                        QStringLiteral("1")});
        QTest::qWait(300);
    };
    clickIn(40, 22);
    const QSize size = h.windowSize(dialog.first());
    clickIn(size.width() - 60, 62);
    h.keyIn(dialog.first(), QStringLiteral("Escape"));
    modem.clear();

    // The gateway stops answering: three answer time-outs later it is lost.
    QTest::qWait(3000);
    sim.pause();
    QTRY_COMPARE_WITH_TIMEOUT(storedEventCount(db, 6), 1, 40000);
    const QByteArray text = "ALARM east:  Connection to device lost;\x1A";
    QTRY_COMPARE_WITH_TIMEOUT(modem.commands(), (QList<QByteArray>{"AT+CMGF=1", "AT+CMGS=\"+1001\"", text}), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(smtp.mails().size(), 1, 20000);
    QVERIFY(smtp.mails().first().contains("Subject: Sentravox\r\n\r\nALARM east:  Connection to device lost;\r\n"));
    QTest::qWait(3000);
    QCOMPARE(modem.commands().count(text), 1);
    QCOMPARE(smtp.mails().size(), 1);
    QVERIFY(h.stationRunning());
    sim.resume();
}

QTEST_GUILESS_MAIN(TestNotifyE2E)
#include "tst_notify_e2e.moc"
