#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/mainwindow.h"
#include "app/secretstore.h"
#include "keyringfixture.h"
#include "modaldriver.h"
#include "peerprocess.h"
#include "store/eventstore.h"
#include "store/storecontroller.h"
#include "stationports_test.h"

// The keyring path against a real Secret Service: a private session bus and a
// gnome-keyring daemon of the test's own, both ended by PID.

class TestSecretStore : public QObject
{
    Q_OBJECT

private:
    KeyringFixture m_fixture;

    // Looks the item up in the keyring behind the store's back.
    QString lookUp(const QString &key, const QString &service = QStringLiteral("Dozidez test"))
    {
        QProcess tool;
        tool.setEnvironment(PeerProcess::environmentWith(m_fixture.peerEnv()));
        tool.start(PeerProcess::findProgram(QStringLiteral("secret-tool")),
                   {QStringLiteral("lookup"), QStringLiteral("server"), service,
                    QStringLiteral("user"), key});
        if (!tool.waitForFinished(10000))
            return QStringLiteral("<no answer>");
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

private slots:
    void initTestCase()
    {
        const QString failure = m_fixture.start(
            KeyringFixture::Unlocked, {QStringLiteral("dbus-daemon"), QStringLiteral("gnome-keyring-daemon"),
                                       QStringLiteral("dbus-send"), QStringLiteral("secret-tool")});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void cleanupTestCase() { m_fixture.stop(); }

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
        KeyringFixture::messages().clear();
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
            for (const QString &message : std::as_const(KeyringFixture::messages()))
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
    void processEndingInTheKeyringWaitEndsTheQuit();

    void servicesAreSeparate()
    {
        SecretStore station(QStringLiteral("Dozidez test"));
        SecretStore other(QStringLiteral("Dozidez other"));
        QVERIFY(station.write(QStringLiteral("smtp_password"), QStringLiteral("station")));
        bool found = true;
        QCOMPARE(other.read(QStringLiteral("smtp_password"), &found), QString());
        QVERIFY(!found);
    }

    // Last: the keyring goes away for the rest of the process.
    void vanishedKeyringLeavesTheSecretInTheFile();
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
        MainWindow w(nullptr, freePorts());
        QCOMPARE(w.readCommunity(), start == 0 ? QStringLiteral("public") : QStringLiteral("n3w-read"));
        if (start == 0)
            w.setReadCommunity(QStringLiteral("n3w-read"));
        ModalDriver driver({[](QWidget *box) { qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click(); }});
        w.full_quit();
        QVERIFY(driver.finished());
        QCOMPARE(lookUp(QStringLiteral("readCommunity"), station), QStringLiteral("n3w-read"));
        QCOMPARE(lookUp(QStringLiteral("writeCommunity"), station), QString());
        QCOMPARE(lookUp(QStringLiteral("smtp_password"), station), QString());
    }
    QDir::setCurrent(oldDir);
}

// The process ends (the display went away) while the quit waits for the
// keyring to take a changed secret: the process never comes back to that wait,
// so the rest of the quit is done at once: the settings written, the events
// stored and committed, the database closed.
void TestSecretStore::processEndingInTheKeyringWaitEndsTheQuit()
{
    QTemporaryDir config;
    QTemporaryDir work;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    const QString oldDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    {
        MainWindow w(nullptr, freePorts());
        QVERIFY(w.secretStore()->keepsLasting());
        w.setReadCommunity(QStringLiteral("w4it-read"));
        // The first event loop of the quit is the keyring's.
        bool inTheWait = false;
        bool finished = false;
        bool settingsWritten = false;
        QTimer::singleShot(0, &w, [&] {
            inTheWait = w.quitting() && w.storeController()->database().isRunning();
            w.quitWithoutQuestion(QStringLiteral("the process is ending (exit(1): the display went away)"),
                                  MainWindow::QuitWay::ProcessEnding);
            finished = !w.storeController()->database().isRunning();
            // In the file itself (the settings objects of a process share what they hold).
            QFile file(config.filePath(QStringLiteral("Orvantis/rirozaravo.conf")));
            settingsWritten = file.open(QIODevice::ReadOnly) && file.readAll().contains("\nTimeOut=");
        });
        w.quitWithoutQuestion(QStringLiteral("signal 15 (SIGTERM)"));
        QVERIFY(inTheWait);
        QVERIFY(finished);
        QVERIFY(settingsWritten);
    }
    QDir::setCurrent(oldDir);
}

// The keyring daemon ends while the station runs: a password changed meanwhile
// goes into the settings file at the quit. The log says once that the keyring
// stopped answering and where the password went, never that it is kept in
// memory, and never the password.
void TestSecretStore::vanishedKeyringLeavesTheSecretInTheFile()
{
    QTemporaryDir config;
    QTemporaryDir work;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    const QString oldDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    {
        MainWindow w(nullptr, freePorts());
        QVERIFY(w.secretStore()->keepsLasting());
        m_fixture.stopKeyring();
        KeyringFixture::warnings().clear();
        KeyringFixture::messages().clear();
        w.alarmCentre()->notificationSettings().smtpPassword = QStringLiteral("v4nished-pw");
        w.setReadCommunity(QStringLiteral("v4nished-read"));
        ModalDriver driver({[](QWidget *box) { qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click(); }});
        w.full_quit();
        QVERIFY(driver.finished());
    }
    QDir::setCurrent(oldDir);
    QSettings s(QStringLiteral("Orvantis"), QStringLiteral("rirozaravo"));
    QCOMPARE(s.value(QStringLiteral("MainWindow/ModemWork/smtp_password")).toString(), QStringLiteral("v4nished-pw"));
    QCOMPARE(s.value(QStringLiteral("MainWindow/readCommunity")).toString(), QStringLiteral("v4nished-read"));
    const QStringList warnings = KeyringFixture::warnings();
    QCOMPARE(warnings.filter(QStringLiteral("stopped answering")).size(), 1);
    QCOMPARE(warnings.filter(QStringLiteral("is kept in the settings file")).size(), 2);
    QVERIFY2(warnings.filter(QStringLiteral("memory")).isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    for (const QString &message : std::as_const(KeyringFixture::messages()))
        QVERIFY2(!message.contains(QStringLiteral("v4nished")), qPrintable(message));
}

QTEST_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
