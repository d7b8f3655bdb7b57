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
#include "keyringfixture.h"
#include "modaldriver.h"
#include "peerprocess.h"
#include "stationports_test.h"

// A Secret Service without a default collection, as on a desktop where no
// keyring was ever made: writing there would make the service ask for a new
// keyring's password. The station never lets that happen: the private bus
// offers a prompter that only leaves a mark, and the mark must never appear,
// neither from a write nor from the station's quit.

class TestSecretStoreNoDefault : public QObject
{
    Q_OBJECT

private:
    KeyringFixture m_fixture;

    QString path(const QString &name) const { return m_fixture.path(name); }
    bool prompted() const { return QFile::exists(path(QStringLiteral("prompted"))); }

private slots:
    void initTestCase()
    {
        // The prompter the service would start: it leaves the mark and gives up.
        QVERIFY(QDir().mkpath(path(QStringLiteral("services"))));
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

        // Not unlocked and never used: only the session collection exists.
        const QString failure = m_fixture.start(
            KeyringFixture::NeverUnlocked,
            {QStringLiteral("dbus-daemon"), QStringLiteral("gnome-keyring-daemon"), QStringLiteral("dbus-send")},
            true);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QByteArray alias;
        bool served = false;
        for (int i = 0; i < 100 && !served; ++i) {
            served = m_fixture.call({QStringLiteral("--dest=org.freedesktop.secrets"),
                                     QStringLiteral("/org/freedesktop/secrets"),
                                     QStringLiteral("org.freedesktop.Secret.Service.ReadAlias"),
                                     QStringLiteral("string:default")},
                                    &alias);
            if (!served)
                QTest::qWait(100);
        }
        QVERIFY2(served, m_fixture.keyringOutput().constData());
        if (!alias.contains("object path \"/\""))
            QSKIP("this keyring daemon made a default collection by itself");
    }

    void cleanupTestCase() { m_fixture.stop(); }

    // A changed value is kept for the session, with one warning that names no
    // secret, and nobody is asked anything.
    void writeAsksNobody()
    {
        QFile::remove(path(QStringLiteral("prompted")));
        KeyringFixture::warnings().clear();
        SecretStore store(QStringLiteral("Dozidez test"));
        QVERIFY(store.keyringAvailable());
        QVERIFY(store.write(QStringLiteral("readCommunity"), QStringLiteral("s3cret-read")));
        QVERIFY(store.write(QStringLiteral("writeCommunity"), QStringLiteral("s3cret-write")));
        QVERIFY(!prompted());
        bool found = false;
        QCOMPARE(store.read(QStringLiteral("readCommunity"), &found), QStringLiteral("s3cret-read"));
        QVERIFY(found);
        QCOMPARE(KeyringFixture::warnings().filter(QStringLiteral("default collection")).size(), 1);
        for (const QString &w : std::as_const(KeyringFixture::warnings()))
            QVERIFY2(!w.contains(QStringLiteral("s3cret")), qPrintable(w));
    }

    // An older settings file's password and communities stay in the file,
    // readable by its owner only, while the keyring cannot keep them: the
    // next start still polls with the stored community.
    void clearSecretsStayWhereTheKeyringCannotKeepThem()
    {
        QTemporaryDir config;
        QTemporaryDir work;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
        const QString file = config.filePath(QStringLiteral("Orvantis/rirozaravo.conf"));
        {
            QSettings s(QStringLiteral("Orvantis"), QStringLiteral("rirozaravo"));
            s.setValue(QStringLiteral("MainWindow/ModemWork/smtp_password"), QStringLiteral("old-pw"));
            s.setValue(QStringLiteral("MainWindow/readCommunity"), QStringLiteral("old-read"));
            s.setValue(QStringLiteral("MainWindow/writeCommunity"), QStringLiteral("old-write"));
        }
        const QString oldDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        for (int start = 0; start < 2; ++start) {
            MainWindow w(nullptr, freePorts());
            QCOMPARE(w.alarmCentre()->notificationSettings().smtpPassword, QStringLiteral("old-pw"));
            QCOMPARE(w.readCommunity(), QStringLiteral("old-read"));
            QCOMPARE(w.writeCommunity(), QStringLiteral("old-write"));
            QSettings s(QStringLiteral("Orvantis"), QStringLiteral("rirozaravo"));
            QCOMPARE(s.value(QStringLiteral("MainWindow/readCommunity")).toString(), QStringLiteral("old-read"));
            QCOMPARE(s.value(QStringLiteral("MainWindow/writeCommunity")).toString(), QStringLiteral("old-write"));
            QCOMPARE(s.value(QStringLiteral("MainWindow/ModemWork/smtp_password")).toString(), QStringLiteral("old-pw"));
            QCOMPARE(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                     QFileDevice::Permissions());
        }
        QDir::setCurrent(oldDir);
        QVERIFY(!prompted());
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
            MainWindow w(nullptr, freePorts());
            w.alarmCentre()->notificationSettings().smtpPassword = QStringLiteral("changed-pw");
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
