#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/mainwindow.h"
#include "app/secretstore.h"
#include "modaldriver.h"
#include "peerprocess.h"

// The keyring path against a real Secret Service: a private session bus and a
// gnome-keyring daemon of the test's own, both ended by PID.

namespace {
QStringList g_messages;
QtMessageHandler g_previous = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    g_messages << text;
    if (g_previous)
        g_previous(type, context, text);
}
} // namespace

class TestSecretStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    PeerProcess m_bus;
    PeerProcess m_keyring;
    QString m_address;
    QStringList m_peerEnv;

    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

    // Looks the item up in the keyring behind the store's back.
    QString lookUp(const QString &key, const QString &service = QStringLiteral("Dozidez test"))
    {
        QProcess tool;
        tool.setEnvironment(PeerProcess::environmentWith(m_peerEnv));
        tool.start(PeerProcess::findProgram(QStringLiteral("secret-tool")),
                   {QStringLiteral("lookup"), QStringLiteral("server"), service,
                    QStringLiteral("user"), key});
        if (!tool.waitForFinished(10000))
            return QStringLiteral("<no answer>");
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    bool secretServiceOwned()
    {
        QProcess probe;
        probe.start(PeerProcess::findProgram(QStringLiteral("dbus-send")),
                    {QStringLiteral("--bus=") + m_address, QStringLiteral("--print-reply"),
                     QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                     QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                     QStringLiteral("string:org.freedesktop.secrets")});
        return probe.waitForFinished(5000) && probe.readAllStandardOutput().contains("boolean true");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const char *program : {"dbus-daemon", "gnome-keyring-daemon", "dbus-send", "secret-tool"})
            QVERIFY2(!PeerProcess::findProgram(QLatin1String(program)).isEmpty(), program);
        for (const char *sub : {"home", "data", "config", "run"})
            QVERIFY(QDir().mkpath(path(QLatin1String(sub))));
        QFile::setPermissions(path(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                             | QFileDevice::ExeOwner);

        // A bus that activates nothing: only the daemon started below serves secrets.
        QFile conf(path(QStringLiteral("bus.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>session</type><listen>unix:path=%1</listen>"
                       "<auth>EXTERNAL</auth><policy context=\"default\">"
                       "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                       "<allow own=\"*\"/></policy></busconfig>\n")
                       .arg(path(QStringLiteral("bus")))
                       .toUtf8());
        conf.close();
        QVERIFY2(m_bus.start(PeerProcess::findProgram(QStringLiteral("dbus-daemon")),
                             {QStringLiteral("--config-file=") + conf.fileName(), QStringLiteral("--nofork"),
                              QStringLiteral("--print-address")}),
                 qPrintable(m_bus.errorString()));
        QVERIFY(m_bus.waitForOutput("unix:path="));
        for (const QByteArray &line : m_bus.output().split('\n'))
            if (line.startsWith("unix:path="))
                m_address = QString::fromUtf8(line.trimmed());
        QVERIFY(!m_address.isEmpty());

        m_peerEnv = {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + m_address,
                     QStringLiteral("HOME=") + path(QStringLiteral("home")),
                     QStringLiteral("XDG_DATA_HOME=") + path(QStringLiteral("data")),
                     QStringLiteral("XDG_CONFIG_HOME=") + path(QStringLiteral("config")),
                     QStringLiteral("XDG_RUNTIME_DIR=") + path(QStringLiteral("run"))};
        // The unlock password comes on stdin; a redirection (not a pipe) keeps the
        // daemon in the shell's own process, so stopping the PID stops the daemon.
        QFile password(path(QStringLiteral("password")));
        QVERIFY(password.open(QIODevice::WriteOnly));
        password.write("test-keyring-password");
        password.close();
        QVERIFY2(m_keyring.start(QStringLiteral("/bin/sh"),
                                 {QStringLiteral("-c"),
                                  QStringLiteral("exec gnome-keyring-daemon --foreground --unlock "
                                                 "--components=secrets < \"$1\""),
                                  QStringLiteral("sh"), password.fileName()},
                                 m_peerEnv),
                 qPrintable(m_keyring.errorString()));
        bool owned = false;
        for (int i = 0; i < 100 && !owned && m_keyring.isRunning(); ++i) {
            owned = secretServiceOwned();
            if (!owned)
                QTest::qWait(100);
        }
        QVERIFY2(owned, m_keyring.output().constData());

        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        qputenv("XDG_RUNTIME_DIR", path(QStringLiteral("run")).toUtf8());
        g_previous = qInstallMessageHandler(recordMessage);
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(g_previous);
        m_keyring.stop();
        m_bus.stop();
    }

    void keyringAvailable()
    {
        SecretStore store(QStringLiteral("Dozidez test"));
        QVERIFY(store.keyringAvailable());
        QCOMPARE(SecretStore().service(), QStringLiteral("XEL Dozidez"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("mail password") << "smtp_password" << "s3cr3t-Pa55";
        QTest::newRow("read community") << "readCommunity" << "pub1ic";
        QTest::newRow("non-Latin") << "writeCommunity" << QString::fromUtf8("запис ✓ ключ");
        QTest::newRow("empty") << "smtp_password" << "";
    }

    // A value goes into the keyring itself, comes back through a fresh store, and
    // never appears in a diagnostic message.
    void roundTrip()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        g_messages.clear();
        {
            SecretStore writer(QStringLiteral("Dozidez test"));
            QVERIFY(writer.write(key, value));
        }
        SecretStore reader(QStringLiteral("Dozidez test"));
        bool found = false;
        QCOMPARE(reader.read(key, &found), value);
        QVERIFY(found);
        QCOMPARE(lookUp(key), value);
        if (!value.isEmpty())
            for (const QString &message : std::as_const(g_messages))
                QVERIFY2(!message.contains(value), qPrintable(message));
    }

    void overwriteAndRemove()
    {
        SecretStore store(QStringLiteral("Dozidez test"));
        QVERIFY(store.write(QStringLiteral("readCommunity"), QStringLiteral("first")));
        QVERIFY(store.write(QStringLiteral("readCommunity"), QStringLiteral("second")));
        QCOMPARE(store.read(QStringLiteral("readCommunity")), QStringLiteral("second"));
        QVERIFY(store.remove(QStringLiteral("readCommunity")));
        bool found = true;
        QCOMPARE(store.read(QStringLiteral("readCommunity"), &found), QString());
        QVERIFY(!found);
        QCOMPARE(lookUp(QStringLiteral("readCommunity")), QString());
        // Removing what is not there is no failure, and the keyring stays in use.
        QVERIFY(store.remove(QStringLiteral("readCommunity")));
        QVERIFY(store.keyringAvailable());
    }

    void quitWritesOnlyChangedSecrets();

    void servicesAreSeparate()
    {
        SecretStore station(QStringLiteral("Dozidez test"));
        SecretStore other(QStringLiteral("Dozidez other"));
        QVERIFY(station.write(QStringLiteral("smtp_password"), QStringLiteral("station")));
        bool found = true;
        QCOMPARE(other.read(QStringLiteral("smtp_password"), &found), QString());
        QVERIFY(!found);
    }
};

// The station's quit writes a secret only when it was changed: a default
// that was never changed makes no keyring entry, a changed one is stored.
void TestSecretStore::quitWritesOnlyChangedSecrets()
{
    QTemporaryDir config;
    QTemporaryDir work;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    const QString oldDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    const QString station = SecretStore::defaultService();
    for (int start = 0; start < 2; ++start) {
        StationPorts ports;
        ports.snmpRequest = PeerProcess::freeUdpPort();
        do
            ports.snmpTrap = PeerProcess::freeUdpPort();
        while (ports.snmpTrap == ports.snmpRequest);
        ports.snmpAgent = PeerProcess::freeUdpPort();
        ports.xelLink = PeerProcess::freeTcpPort();
        MainWindow w(nullptr, ports);
        QCOMPARE(w.readCommunity, start == 0 ? QStringLiteral("public") : QStringLiteral("n3w-read"));
        if (start == 0)
            w.readCommunity = QStringLiteral("n3w-read");
        ModalDriver driver({[](QWidget *box) { qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click(); }});
        w.full_quit();
        QVERIFY(driver.finished());
        QCOMPARE(lookUp(QStringLiteral("readCommunity"), station), QStringLiteral("n3w-read"));
        QCOMPARE(lookUp(QStringLiteral("writeCommunity"), station), QString());
        QCOMPARE(lookUp(QStringLiteral("smtp_password"), station), QString());
    }
    QDir::setCurrent(oldDir);
}

QTEST_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
