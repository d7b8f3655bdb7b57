#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/mainwindow.h"
#include "app/secretstore.h"
#include "modaldriver.h"
#include "peerprocess.h"

// A Secret Service without a default collection, as on a desktop where no
// keyring was ever made: writing there would make the service ask for a new
// keyring's password. The station never lets that happen: the private bus
// offers a prompter that only leaves a mark, and the mark must never appear,
// neither from a write nor from the station's quit.

namespace {
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
    if (g_previous)
        g_previous(type, context, text);
}
} // namespace

class TestSecretStoreNoDefault : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    PeerProcess m_bus;
    PeerProcess m_keyring;
    QString m_address;

    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    bool prompted() const { return QFile::exists(path(QStringLiteral("prompted"))); }

    bool call(const QStringList &args, QByteArray *out = nullptr)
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

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const char *program : {"dbus-daemon", "gnome-keyring-daemon", "dbus-send"})
            QVERIFY2(!PeerProcess::findProgram(QLatin1String(program)).isEmpty(), program);
        for (const char *sub : {"home", "data", "config", "run", "services"})
            QVERIFY(QDir().mkpath(path(QLatin1String(sub))));
        QFile::setPermissions(path(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                             | QFileDevice::ExeOwner);

        // The prompter the service would start: it leaves the mark and gives up.
        QFile prompter(path(QStringLiteral("prompter.sh")));
        QVERIFY(prompter.open(QIODevice::WriteOnly));
        prompter.write(QStringLiteral("#!/bin/sh\ntouch '%1'\nexit 1\n").arg(path(QStringLiteral("prompted"))).toUtf8());
        prompter.close();
        QVERIFY(prompter.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QFile service(path(QStringLiteral("services/org.gnome.keyring.SystemPrompter.service")));
        QVERIFY(service.open(QIODevice::WriteOnly));
        service.write(QStringLiteral("[D-BUS Service]\nName=org.gnome.keyring.SystemPrompter\nExec=%1\n")
                          .arg(prompter.fileName())
                          .toUtf8());
        service.close();

        QFile conf(path(QStringLiteral("bus.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>session</type><listen>unix:path=%1</listen>"
                       "<servicedir>%2</servicedir>"
                       "<auth>EXTERNAL</auth><policy context=\"default\">"
                       "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                       "<allow own=\"*\"/></policy></busconfig>\n")
                       .arg(path(QStringLiteral("bus")), path(QStringLiteral("services")))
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

        const QStringList env{QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + m_address,
                              QStringLiteral("HOME=") + path(QStringLiteral("home")),
                              QStringLiteral("XDG_DATA_HOME=") + path(QStringLiteral("data")),
                              QStringLiteral("XDG_CONFIG_HOME=") + path(QStringLiteral("config")),
                              QStringLiteral("XDG_RUNTIME_DIR=") + path(QStringLiteral("run"))};
        // Not unlocked and never used: only the session collection exists.
        QVERIFY2(m_keyring.start(PeerProcess::findProgram(QStringLiteral("gnome-keyring-daemon")),
                                 {QStringLiteral("--foreground"), QStringLiteral("--components=secrets")}, env),
                 qPrintable(m_keyring.errorString()));
        QByteArray alias;
        bool served = false;
        for (int i = 0; i < 100 && !served && m_keyring.isRunning(); ++i) {
            served = call({QStringLiteral("--dest=org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                           QStringLiteral("org.freedesktop.Secret.Service.ReadAlias"), QStringLiteral("string:default")},
                          &alias);
            if (!served)
                QTest::qWait(100);
        }
        QVERIFY2(served, m_keyring.output().constData());
        if (!alias.contains("object path \"/\""))
            QSKIP("this keyring daemon made a default collection by itself");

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

    // A changed value is kept for the session, with one warning that names no
    // secret, and nobody is asked anything.
    void writeAsksNobody()
    {
        QFile::remove(path(QStringLiteral("prompted")));
        g_warnings.clear();
        SecretStore store(QStringLiteral("Dozidez test"));
        QVERIFY(store.keyringAvailable());
        QVERIFY(store.write(QStringLiteral("readCommunity"), QStringLiteral("s3cret-read")));
        QVERIFY(store.write(QStringLiteral("writeCommunity"), QStringLiteral("s3cret-write")));
        QVERIFY(!prompted());
        bool found = false;
        QCOMPARE(store.read(QStringLiteral("readCommunity"), &found), QStringLiteral("s3cret-read"));
        QVERIFY(found);
        QCOMPARE(g_warnings.filter(QStringLiteral("default collection")).size(), 1);
        for (const QString &w : std::as_const(g_warnings))
            QVERIFY2(!w.contains(QStringLiteral("s3cret")), qPrintable(w));
    }

    // The station's quit with a changed password: it ends without a prompt.
    void quitAsksNobody()
    {
        QFile::remove(path(QStringLiteral("prompted")));
        QTemporaryDir config;
        QTemporaryDir work;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
        const QString oldDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        {
            StationPorts ports;
            ports.snmpRequest = PeerProcess::freeUdpPort();
            do
                ports.snmpTrap = PeerProcess::freeUdpPort();
            while (ports.snmpTrap == ports.snmpRequest);
            ports.snmpAgent = PeerProcess::freeUdpPort();
            ports.xelLink = PeerProcess::freeTcpPort();
            MainWindow w(nullptr, ports);
            w.notificationSettings.smtpPassword = QStringLiteral("changed-pw");
            ModalDriver driver({[](QWidget *box) { qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click(); }});
            w.full_quit();
            QVERIFY(driver.finished());
        }
        QDir::setCurrent(oldDir);
        QVERIFY(!prompted());
        QVERIFY(QDir(path(QStringLiteral("data/keyrings"))).entryList(QDir::Files).isEmpty());
    }
};

QTEST_MAIN(TestSecretStoreNoDefault)
#include "tst_secretstore_nodefault.moc"
