// The tests' device simulators, started by hand, to try the station without
// hardware (see README.md, "Trying it without hardware"):
//
//   devicesim gateway [--converter] [--port P] [--missing OID]... [--empty OID]... [ADDRESS...]
//                                                             SNMP agents of digital VoIP gateways
//   devicesim xel [--port P] [ADDRESS...]                     SNMP agents of XEL-08 controllers
//   devicesim modem LISTFILE                                  a GSM modem on three pseudo-terminals
//
// The agents answer on udp:ADDRESS:P (default 127.0.0.2, port 161, the port the
// station asks: binding it needs root) with the communities "public" and
// "private", until Ctrl-C; a gateway answers each --missing object with
// noSuchObject and each --empty one with an empty OCTET STRING, as devices that
// lack them do. The modem writes the station's port list into
// LISTFILE (start the station with DOZ_PORT_LIST=LISTFILE) and prints every
// command, text and call it gets. Every process started here is ended by its
// PID when this program ends. Loopback addresses only.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

#include "gatewaysimulator.h"
#include "scriptedmodem.h"
#include "xelsimulator.h"

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    (void)!::write(signalPipe[1], &byte, 1);
}

// Ctrl-C and SIGTERM end the event loop, so that the simulators stop their peers.
void quitOnSignals(QCoreApplication &app)
{
    if (::pipe(signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

void say(const QString &text)
{
    QTextStream(stdout) << text << Qt::endl;
}

int usage()
{
    say(QStringLiteral("usage: devicesim gateway [--converter] [--port P] [--missing OID]... [--empty OID]... "
                       "[ADDRESS...]\n"
                       "       devicesim xel [--port P] [ADDRESS...]\n"
                       "       devicesim modem LISTFILE"));
    return 2;
}

bool loopback(const QString &address)
{
    return address.startsWith(QLatin1String("127."));
}

QString printable(const QByteArray &bytes)
{
    QString out;
    for (char c : bytes) {
        if (c == '\x1A')
            out += QStringLiteral("<Ctrl-Z>");
        else if (c == '\x1B')
            out += QStringLiteral("<Esc>");
        else if (c == '\r' || c == '\n')
            out += QLatin1Char(' ');
        else
            out += QLatin1Char(c);
    }
    return out.trimmed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString what = args.takeFirst();
    if (qEnvironmentVariableIsEmpty("DOZ_SOURCE_DIR"))
        qputenv("DOZ_SOURCE_DIR", DOZ_SOURCE_DIR); // where xelagent.py lies
    quitOnSignals(app);

    if (what == QLatin1String("modem")) {
        if (args.size() != 1)
            return usage();
        ScriptedModem modem;
        if (!modem.start()) {
            say(QStringLiteral("modem: %1").arg(modem.error()));
            return 1;
        }
        QFile list(args.first());
        if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            say(QStringLiteral("cannot write %1").arg(list.fileName()));
            return 1;
        }
        list.write(modem.portList("usb-sim"));
        list.close();
        say(QStringLiteral("modem: \"ACME M1\", IMEI 350000000000001, own number +10005550100; every number "
                           "answers a call.\nports: %1 (AT), %2 (voice), %3 (status), listed in %4.\n"
                           "Start the station with DOZ_PORT_LIST=%4. Ctrl-C ends the modem.")
                .arg(modem.stationPort(ScriptedModem::At), modem.stationPort(ScriptedModem::Audio),
                     modem.stationPort(ScriptedModem::Status), QFileInfo(list).absoluteFilePath()));
        int shown = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &app, [&] {
            const QList<QByteArray> commands = modem.commands();
            for (; shown < commands.size(); ++shown)
                say(QStringLiteral("modem got: %1").arg(printable(commands.at(shown))));
        });
        poll.start(200);
        return app.exec();
    }

    quint16 port = 161;
    bool converter = false;
    QStringList addresses;
    QStringList missing;
    QStringList empty;
    const bool gateway = what == QLatin1String("gateway");
    const auto isOid = [](const QString &oid) {
        return oid.startsWith(QLatin1Char('.')) && oid.size() > 1
               && std::all_of(oid.cbegin(), oid.cend(), [](QChar c) { return c == QLatin1Char('.') || c.isDigit(); });
    };
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--port") && i + 1 < args.size())
            port = quint16(args.at(++i).toUInt());
        else if (args.at(i) == QLatin1String("--converter") && gateway)
            converter = true;
        else if (args.at(i) == QLatin1String("--missing") && gateway && i + 1 < args.size() && isOid(args.at(i + 1)))
            missing << args.at(++i);
        else if (args.at(i) == QLatin1String("--empty") && gateway && i + 1 < args.size() && isOid(args.at(i + 1)))
            empty << args.at(++i);
        else if (loopback(args.at(i)))
            addresses << args.at(i);
        else
            return usage();
    }
    if (addresses.isEmpty())
        addresses << QStringLiteral("127.0.0.2");
    if (port == 0)
        return usage();
    QTemporaryDir work;
    if (what == QLatin1String("gateway")) {
        GatewaySimulator sim;
        for (const QString &oid : std::as_const(missing))
            sim.withhold(oid);
        for (const QString &oid : std::as_const(empty))
            sim.serve(oid, QStringLiteral("octet_str"), QStringLiteral("\"\""));
        if (!sim.start(addresses, port, work.path(), converter ? 4 : 2)) {
            say(QStringLiteral("gateway: %1").arg(sim.errorString()));
            return 1;
        }
        say(QStringLiteral("%1 on %2, port %3 (snmpd PID %4): device type %5%6, communities public/private. "
                           "Ctrl-C ends it.")
                .arg(converter ? QStringLiteral("SFP VoIP converter") : QStringLiteral("digital VoIP gateway"),
                     addresses.join(QStringLiteral(", ")))
                .arg(port)
                .arg(sim.pid())
                .arg(converter ? 4 : 2)
                .arg(converter ? QString() : QStringLiteral(", E1 streams 1-16 normal, D channels up")));
        if (!missing.isEmpty() || !empty.isEmpty())
            say(QStringLiteral("missing: %1; empty: %2")
                    .arg(missing.isEmpty() ? QStringLiteral("none") : missing.join(QLatin1Char(' ')),
                         empty.isEmpty() ? QStringLiteral("none") : empty.join(QLatin1Char(' '))));
        const int code = app.exec();
        sim.stop();
        return code;
    }
    if (what == QLatin1String("xel")) {
        XelSimulator sim;
        if (!sim.start(addresses, port, work.path())) {
            say(QStringLiteral("xel: %1").arg(sim.errorString()));
            return 1;
        }
        say(QStringLiteral("XEL-08 on %1, port %2 (snmpd PID %3): device type 3, named \"Склад\", communities "
                           "public/private; its configuration checksum follows the settings it holds, as the "
                           "station computes it; the SETs it takes go to %4. Ctrl-C ends it.")
                .arg(addresses.join(QStringLiteral(", ")))
                .arg(port)
                .arg(sim.pid())
                .arg(work.filePath(QStringLiteral("sets.log"))));
        const int code = app.exec();
        sim.stop();
        return code;
    }
    return usage();
}
