/*
 * Runs a private session bus and, if asked, a keyring daemon for tests, points this process's
 * environment at them and records Qt messages. start() either returns an empty string with
 * everything running, or a reason text. On success it sets DBUS_SESSION_BUS_ADDRESS and
 * XDG_RUNTIME_DIR and installs recordMessage; stop(), also run by the destructor, restores the
 * previous handler and ends both processes.
 */
#include "keyringfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// The handler recordMessage replaced: each message is passed on to it, and stop() puts it back.
QtMessageHandler g_previous = nullptr;

// Every message is appended to messages(), warnings also to warnings(), and the previous handler
// still gets it.
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    KeyringFixture::messages() << text;
    if (type == QtWarningMsg)
        KeyringFixture::warnings() << text;
    if (g_previous)
        g_previous(type, context, text);
}

} // namespace

KeyringFixture::~KeyringFixture()
{
    stop();
}

// Function-local statics: shared by all fixtures and never cleared here.
QStringList &KeyringFixture::messages()
{
    static QStringList list;
    return list;
}

QStringList &KeyringFixture::warnings()
{
    static QStringList list;
    return list;
}

// Each check returns its reason at the first failure, so a missing program or directory stops
// start() before any process is launched.
QString KeyringFixture::start(Unlock unlock, const QStringList &programs, bool activation)
{
    if (!m_dir.isValid())
        return QStringLiteral("no temporary directory");
    for (const QString &program : programs)
        if (PeerProcess::findProgram(program).isEmpty())
            return program + QStringLiteral(" is not installed");
    for (const char *sub : {"home", "data", "config", "run", "services"})
        if (!QDir().mkpath(path(QLatin1String(sub))))
            return QStringLiteral("cannot make ") + path(QLatin1String(sub));
    // The runtime directory is made owner-only, as XDG_RUNTIME_DIR requires.
    QFile::setPermissions(path(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                         | QFileDevice::ExeOwner);

    // Without activation the bus starts nothing: only the daemon started below
    // serves secrets.
    QFile conf(path(QStringLiteral("bus.conf")));
    if (!conf.open(QIODevice::WriteOnly))
        return conf.errorString();
    // With activation the bus may start services described in the "services" directory.
    const QString serviceDir = activation
        ? QStringLiteral("<servicedir>%1</servicedir>").arg(path(QStringLiteral("services")))
        : QString();
    // The bus listens on a socket file named "bus" in the temporary directory and its policy lets
    // any client send to, eavesdrop on and own any name.
    conf.write(QStringLiteral(
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:path=%1</listen>"
                   "%2"
                   "<auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n")
                   .arg(path(QStringLiteral("bus")), serviceDir)
                   .toUtf8());
    conf.close();
    if (!m_bus.start(PeerProcess::findProgram(QStringLiteral("dbus-daemon")),
                     {QStringLiteral("--config-file=") + conf.fileName(), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address")}))
        return m_bus.errorString();
    if (!m_bus.waitForOutput("unix:path="))
        return QStringLiteral("the bus printed no address");
    // The last output line starting with "unix:path=" becomes the address; trimmed() removes its
    // line end.
    for (const QByteArray &line : m_bus.output().split('\n'))
        if (line.startsWith("unix:path="))
            m_address = QString::fromUtf8(line.trimmed());
    if (m_address.isEmpty())
        return QStringLiteral("the bus printed no address");

    // The daemon's home and XDG directories all lie under the temporary directory, so its keyring
    // files are made there.
    m_peerEnv = {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + m_address,
                 QStringLiteral("HOME=") + path(QStringLiteral("home")),
                 QStringLiteral("XDG_DATA_HOME=") + path(QStringLiteral("data")),
                 QStringLiteral("XDG_CONFIG_HOME=") + path(QStringLiteral("config")),
                 QStringLiteral("XDG_RUNTIME_DIR=") + path(QStringLiteral("run"))};
    bool started = false;
    // NoDaemon stops after the bus: the environment and recording are set up with no keyring
    // daemon.
    if (unlock == NoDaemon) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        qputenv("XDG_RUNTIME_DIR", path(QStringLiteral("run")).toUtf8());
        g_previous = qInstallMessageHandler(recordMessage);
        m_recording = true;
        return QString();
    }
    if (unlock == Unlocked) {
        // The unlock password comes on stdin; a redirection (not a pipe) keeps the
        // daemon in the shell's own process, so stopping the PID stops the daemon.
        QFile password(path(QStringLiteral("password")));
        if (!password.open(QIODevice::WriteOnly))
            return password.errorString();
        password.write("test-keyring-password");
        password.close();
        // "sh" becomes $0 and the password file $1 of the inline script; exec replaces the shell
        // with the daemon.
        started = m_keyring.start(QStringLiteral("/bin/sh"),
                                  {QStringLiteral("-c"),
                                   QStringLiteral("exec gnome-keyring-daemon --foreground --unlock "
                                                  "--components=secrets < \"$1\""),
                                   QStringLiteral("sh"), password.fileName()},
                                  m_peerEnv);
    } else {
        started = m_keyring.start(PeerProcess::findProgram(QStringLiteral("gnome-keyring-daemon")),
                                  {QStringLiteral("--foreground"), QStringLiteral("--components=secrets")},
                                  m_peerEnv);
    }
    if (!started)
        return m_keyring.errorString();
    bool owned = false;
    // Asks the bus up to 100 times, 100 ms apart (about 10 seconds), whether a client owns the
    // secrets name; it stops early once the daemon has exited.
    for (int i = 0; i < 100 && !owned && m_keyring.isRunning(); ++i) {
        QByteArray reply;
        owned = call({QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                      QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                      QStringLiteral("string:org.freedesktop.secrets")},
                     &reply)
            && reply.contains("boolean true");
        if (!owned)
            QTest::qWait(100);
    }
    if (!owned)
        return QStringLiteral("the keyring daemon serves no secrets: ") + QString::fromUtf8(m_keyring.output());

    // The environment changes only once the daemon serves secrets, so any code in this process
    // that reads these variables afterwards reaches the private bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    qputenv("XDG_RUNTIME_DIR", path(QStringLiteral("run")).toUtf8());
    g_previous = qInstallMessageHandler(recordMessage);
    m_recording = true;
    return QString();
}

void KeyringFixture::stop()
{
    // The previous handler is restored only when start() installed recordMessage.
    if (m_recording)
        qInstallMessageHandler(g_previous);
    m_recording = false;
    m_keyring.stop();
    m_bus.stop();
}

// Runs dbus-send against the private bus; true only when it ends within 10 seconds with exit code
// 0, while out gets its standard output whatever the exit code.
bool KeyringFixture::call(const QStringList &args, QByteArray *out) const
{
    QProcess p;
    p.start(PeerProcess::findProgram(QStringLiteral("dbus-send")),
            QStringList{QStringLiteral("--bus=") + m_address, QStringLiteral("--print-reply")} + args);
    if (!p.waitForFinished(10000))
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitCode() == 0;
}
