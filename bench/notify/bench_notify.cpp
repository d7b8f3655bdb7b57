// Notification benchmarks on a main window (offscreen, free ports):
//  1. the longest stall of the window's event loop while an alarm mail goes to a
//     server that accepts the connection and never answers;
//  2. the same while the notification dialog's modem search probes ten ports
//     that never answer;
//  3. the time from an alarm (a gateway's connection lost) to the first AT byte
//     on a pty modem, and to the SMTP server's accept.
// Stalls are measured by a 1 ms timer: the longest gap between two of its ticks.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/mainwindow.h"
#include "notify/gsmmodem.h"
#include "notify/maildispatcher.h"
#include "notify/notification.h"
#include "notify/notificationcenter.h"
#include "notify/qextserialenumerator.h"
#include "peerprocess.h"
#include "scriptedmodem.h"
#include "core/gatewaydesc.h"
#include "snmp/basedevice.h"

namespace {

// Measures event-loop stalls as the longest gap between ticks of a 1 ms precise timer; one meter
// is reused across start()/stop() pairs.
class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        // Each tick records the gap since the previous tick and keeps the largest; ticks at 1.0,
        // 2.1 and 9.4 ms after start() give 7.3 ms.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        // Clearing the last tick to 0 right after the clock restarts makes the first gap count
        // from start(), so a stall before the first tick is still caught.
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start(1);
    }
    // The meter keeps nanoseconds; 12,500,000 ns comes back as 12.5 ms.
    double stop()
    {
        m_timer.stop();
        return m_longest / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Each processEvents call is capped at 5 ms, so the loop rechecks the clock often and overshoots
// the requested time by at most about that much.
void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Returns done() as it stands at the deadline, so a caller can tell a finished wait from a
// timed-out one.
template<typename F>
bool spinUntil(F done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

// Builds a gateway node under the registry's first node with a fresh id and hands it to the tree
// controller; its form is what loseConnection() is later given.
GatewayDesc *addGateway(MainWindow *w, const QString &name)
{
    auto *node = new GatewayDesc;
    node->type = GatewayDesc::Gateway;
    node->name = name;
    node->parent = w->nodeRegistry().nodes.first();
    node->id = w->nodeRegistry().takeId();
    w->treeController()->addDev(node);
    return node;
}

void loseConnection(BaseDevice *form)
{
    // Reports the loss lostThreshold times in a row; with a threshold of 0 nothing is reported.
    for (uint i = 0; i < form->lostThreshold; ++i)
        form->setLostConnection(true);
}

// For an even count this takes the upper middle: of 10 sorted values, index 5, the sixth smallest.
// An empty list gives 0, and -1 entries for rounds never timed sort first.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    // Both environment variables are set before QApplication is built, so its platform is
    // offscreen and its configuration lands in a throwaway directory.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The working directory is a temporary one holding a 640-byte tel_out.wav.
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    QFile voice(work.filePath(QStringLiteral("tel_out.wav")));
    voice.open(QIODevice::WriteOnly);
    voice.write(QByteArray(640, 'v'));
    voice.close();

    // Free ports keep the window's SNMP and link sockets from clashing with anything else running.
    StationPorts ports;
    ports.snmpRequest = PeerProcess::freeUdpPort();
    ports.snmpTrap = PeerProcess::freeUdpPort();
    ports.snmpAgent = PeerProcess::freeUdpPort();
    ports.xelLink = PeerProcess::freeTcpPort();
    auto *w = new MainWindow(nullptr, ports);
    w->show();
    // Lets the window finish showing before any measurement.
    spin(500);
    StallMeter meter;

    meter.start();
    // Gives the idle baseline that the later stalls are compared with.
    spin(3000);
    std::printf("idle window, 3 s: longest event-loop stall %.1f ms\n", meter.stop());

    // 1. A mail to a server that never answers.
    QTcpServer silent;
    // The server accepts on a free port but never reads or writes; accepted sockets stay in held.
    silent.listen(QHostAddress(QStringLiteral("127.0.0.1")));
    QList<QTcpSocket *> held;
    QElapsedTimer alarmClock;
    double acceptMs = -1;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        // Only the first accept is timed, from the alarm; it stays -1 when no connection arrives.
        if (acceptMs < 0)
            acceptMs = alarmClock.nsecsElapsed() / 1e6;
        held.append(silent.nextPendingConnection());
    });
    // A reference into the live settings, which section 3 edits again.
    NotificationSettings &s = w->alarmCentre()->notificationSettings();
    s.lostMask = NotificationSettings::NotifySms | NotificationSettings::NotifyEmail;
    s.smtpServer = QStringLiteral("127.0.0.1");
    s.smtpPort = QString::number(silent.serverPort());
    s.smtpUser = QStringLiteral("station@example.test");
    s.smtpPassword = QStringLiteral("x");
    s.smtpRecipient = QStringLiteral("operator@example.test");
    w->sltEnableMail(true);
    GatewayDesc *g = addGateway(w, QStringLiteral("mail-gw"));
    spin(200);
    // The clock starts just before the loss, so alarmMs is the time spent synchronously inside the
    // alarm's handling.
    alarmClock.start();
    loseConnection(g->form);
    const double alarmMs = alarmClock.nsecsElapsed() / 1e6;
    // The meter starts after that handling, so the reported stall does not include alarmMs.
    meter.start();
    spin(5000);
    std::printf("mail to a server that never answers: the alarm's own handling %.1f ms, then longest stall "
                "%.1f ms over 5 s of waiting; alarm to SMTP connect %.2f ms\n",
                alarmMs, meter.stop(), acceptMs);
    w->sltEnableMail(false);

    // 2. The modem search probing ten silent ports.
    {
        // Each socat joins two ptys: a is listed as the station's port, and b is the far end, held
        // open.
        std::vector<std::unique_ptr<PeerProcess>> socats;
        std::vector<std::unique_ptr<QSerialPort>> far;
        QTemporaryDir ptys;
        QList<QextPortInfo> list;
        const QString socat = PeerProcess::findProgram(QStringLiteral("socat"));
        for (int i = 0; i < 10; ++i) {
            const QString a = ptys.filePath(QStringLiteral("st%1").arg(i));
            const QString b = ptys.filePath(QStringLiteral("md%1").arg(i));
            socats.push_back(std::make_unique<PeerProcess>());
            socats.back()->start(socat, {QStringLiteral("pty,raw,echo=0,link=") + a,
                                         QStringLiteral("pty,raw,echo=0,link=") + b});
            // Waits up to 5 s for both links to appear; the outcome is not checked.
            spinUntil([&] { return QFile::exists(a) && QFile::exists(b); }, 5000);
            far.push_back(std::make_unique<QSerialPort>(b));
            far.back()->open(QIODevice::ReadWrite); // holds the far end open, answers nothing
            const QString container = QStringLiteral("usb-%1").arg(i);
            // Three ports per container: k = 0 is the live pty, k = 1 and 2 are paths that do not
            // exist, with interface numbers MI_00 to MI_02.
            for (int k = 0; k < 3; ++k) {
                QextPortInfo p;
                p.portName = k == 0 ? a : ptys.filePath(QStringLiteral("none%1-%2").arg(i).arg(k));
                p.hardwareId = QStringLiteral("USB\\VID_12D1&PID_1001&MI_0%1").arg(k);
                p.containerId = container;
                QextSerialEnumerator::parseIds(p);
                list.append(p);
            }
        }
        // The enumerator reports this fixed list, captured by copy, until the source is reset
        // below.
        QextSerialEnumerator::setSource([list] { return list; });
        QElapsedTimer t;
        t.start();
        // modemWork() is timed on its own as the dialog's build-and-show time.
        w->modemWork();
        const double opened = t.nsecsElapsed() / 1e6;
        meter.start();
        auto *dialog = w->alarmCentre()->notificationDialog();
        bool done = false;
        QObject::connect(dialog, &Notification::searchFinished, [&] { done = true; });
        // Waits up to 20 s for searchFinished.
        spinUntil([&] { return done; }, 20000);
        const double searched = t.nsecsElapsed() / 1e6;
        std::printf("modem search over ten silent ports: dialog built and shown in %.1f ms, then longest stall "
                    "%.1f ms while searching; search over after %.0f ms (%d modems listed)\n",
                    opened, meter.stop(), searched, int(dialog->modems().size()));
        QextSerialEnumerator::setSource(nullptr);
        dialog->hide();
    }

    // 3. Alarm to the first AT byte on a pty modem.
    {
        ScriptedModem modem;
        // Without a pty modem the third measurement cannot run, so the program exits with 1.
        if (!modem.start()) {
            std::printf("no pty modem: %s\n", qPrintable(modem.error()));
            return 1;
        }
        s.phone1 = QStringLiteral("+1001");
        s.phoneMask1 = NotificationSettings::NotifySms;
        s.savedModem->atPortName = modem.stationPort(ScriptedModem::At);
        s.savedModem->pcuiPortName = modem.stationPort(ScriptedModem::Status);
        s.savedModem->audioPortName = modem.stationPort(ScriptedModem::Audio);
        s.connectRequested = true;
        // Applies the phone, mask and port settings with a connection requested.
        w->changeSettMod();
        GsmModem *gsm = w->alarmCentre()->notificationCenter()->modem();
        QList<double> written;
        QList<double> arrived;
        for (int i = 0; i < 10; ++i) {
            // Clearing before each round means received(At) reflects only this round's alarm.
            modem.clear();
            GatewayDesc *n = addGateway(w, QStringLiteral("gw%1").arg(i));
            spin(100);
            double writtenMs = -1;
            auto c = QObject::connect(gsm, &GsmModem::commandWritten, [&] {
                // Only the first commandWritten after this round's alarm is kept; it stays -1 if
                // none comes.
                if (writtenMs < 0)
                    writtenMs = alarmClock.nsecsElapsed() / 1e6;
            });
            alarmClock.start();
            loseConnection(n->form);
            spinUntil([&] { return !modem.received(ScriptedModem::At).isEmpty(); }, 5000);
            // Recorded even after a timeout, in which case it is about 5000 ms.
            arrived.append(alarmClock.nsecsElapsed() / 1e6);
            written.append(writtenMs);
            QObject::disconnect(c);
            // Waits for the modem to go idle so the next round starts without a send in progress.
            spinUntil([&] { return !gsm->isBusy(); }, 10000);
        }
        std::printf("alarm to the first AT byte: written after %.2f ms, at the modem after %.2f ms "
                    "(medians of 10)\n",
                    median(written), median(arrived));
    }
    delete w;
    return 0;
}
