#include <QTemporaryDir>
#include <QTest>

#include "app/secretstore.h"

// Where no keyring service runs, secrets live in memory for the session. The
// store itself says nothing about it (the station says once where it keeps
// them: in the settings file), and no message ever holds a secret.

namespace {
QStringList g_warnings;

void recordMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}
} // namespace

class TestSecretStoreFallback : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A session bus address where nothing listens.
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + m_dir.path().toUtf8() + "/no-bus");
        qInstallMessageHandler(recordMessage);
    }

    void cleanupTestCase() { qInstallMessageHandler(nullptr); }

    void memoryForTheSession()
    {
        SecretStore store;
        QVERIFY(!store.keyringAvailable());
        QVERIFY(!store.keepsLasting());
        QCOMPARE(store.notLastingReason(), QStringLiteral("the session bus cannot be reached"));
        QVERIFY(store.write(QStringLiteral("smtp_password"), QStringLiteral("hunter2-secret")));
        QVERIFY(store.write(QStringLiteral("writeCommunity"), QStringLiteral("pr1vate-rw")));

        bool found = false;
        SecretStore later;
        QCOMPARE(later.read(QStringLiteral("smtp_password"), &found), QStringLiteral("hunter2-secret"));
        QVERIFY(found);

        SecretStore otherService(QStringLiteral("Another service"));
        QCOMPARE(otherService.read(QStringLiteral("smtp_password"), &found), QString());
        QVERIFY(!found);

        QVERIFY(later.remove(QStringLiteral("writeCommunity")));
        QCOMPARE(store.read(QStringLiteral("writeCommunity"), &found), QString());
        QVERIFY(!found);
        QCOMPARE(store.read(QStringLiteral("never written"), &found), QString());
        QVERIFY(!found);

        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(QLatin1Char('\n'))));
        for (const QString &w : std::as_const(g_warnings)) {
            QVERIFY(!w.contains(QStringLiteral("hunter2")));
            QVERIFY(!w.contains(QStringLiteral("pr1vate")));
        }
    }
};

QTEST_MAIN(TestSecretStoreFallback)
#include "tst_secretstore_fallback.moc"
