#include <QDir>
#include <QFile>
#include <QTest>

#include "app/secretstore.h"
#include "keyringfixture.h"

// A session bus on which no keyring runs but one could be started on demand
// (bus activation), as where a keyring daemon is installed but not running.
// The station starts nothing that would outlive it: the bus's start of the
// keyring service leaves a mark, which must never appear; the secrets are
// kept without a keyring.

class TestSecretStoreActivation : public QObject
{
    Q_OBJECT

private:
    KeyringFixture m_fixture;

    QString path(const QString &name) const { return m_fixture.path(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(path(QStringLiteral("services"))));
        QFile daemon(path(QStringLiteral("keyring.sh")));
        QVERIFY(daemon.open(QIODevice::WriteOnly));
        daemon.write(QStringLiteral("#!/bin/sh\ntouch '%1'\nexit 1\n").arg(path(QStringLiteral("started"))).toUtf8());
        daemon.close();
        QVERIFY(daemon.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        for (const char *name : {"org.freedesktop.secrets", "org.kde.kwalletd5", "org.kde.kwalletd6"}) {
            QFile service(path(QStringLiteral("services/%1.service").arg(QLatin1String(name))));
            QVERIFY(service.open(QIODevice::WriteOnly));
            service.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2\n")
                              .arg(QLatin1String(name), daemon.fileName())
                              .toUtf8());
        }
        const QString failure = m_fixture.start(KeyringFixture::NoDaemon,
                                                {QStringLiteral("dbus-daemon"), QStringLiteral("dbus-send")}, true);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void cleanupTestCase() { m_fixture.stop(); }

    void nothingIsStarted()
    {
        SecretStore store(QStringLiteral("Dozidez test"));
        QVERIFY(!store.keyringAvailable());
        QVERIFY(!store.keepsLasting());
        QVERIFY(store.write(QStringLiteral("smtp_password"), QStringLiteral("s3cret-pw")));
        QCOMPARE(store.read(QStringLiteral("smtp_password")), QStringLiteral("s3cret-pw"));
        QVERIFY(!store.keyringHolds(QStringLiteral("smtp_password"), QStringLiteral("s3cret-pw")));
        QTest::qWait(200); // a service the bus had started would have left its mark by now
        QVERIFY(!QFile::exists(path(QStringLiteral("started"))));
        QCOMPARE(store.notLastingReason(), QStringLiteral("no keyring service runs"));
        // The station says where the secrets go; the store itself says nothing.
        QVERIFY2(KeyringFixture::warnings().filter(QStringLiteral("SecretStore")).isEmpty(),
                 qPrintable(KeyringFixture::warnings().join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestSecretStoreActivation)
#include "tst_secretstore_activation.moc"
