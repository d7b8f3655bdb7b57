#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/sessionbus.h"

// Whether the station sees a session bus, and where it holds back the start
// of one: only where the session offers none (no address, no bus socket in
// the runtime folder). The run-time proof, a real start under X11 that leaves
// no bus behind, is tst_station_e2e.
class TestSessionBus : public QObject
{
    Q_OBJECT

private slots:
    void holdBack_data();
    void holdBack();
    void aGivenAddressIsLeftAlone();
};

void TestSessionBus::holdBack_data()
{
    QTest::addColumn<QByteArray>("address"); // "-" for none at all
    QTest::addColumn<QString>("runtimeBus"); // "socket", "file" or "none"
    QTest::addColumn<bool>("heldBack");
    QTest::newRow("no address, no runtime folder") << QByteArray("-") << QString() << true;
    QTest::newRow("no address, no bus socket") << QByteArray("-") << QStringLiteral("none") << true;
    QTest::newRow("no address, a plain file named bus") << QByteArray("-") << QStringLiteral("file") << true;
    QTest::newRow("empty address, no bus socket") << QByteArray("") << QStringLiteral("none") << true;
    QTest::newRow("no address, the user's bus socket") << QByteArray("-") << QStringLiteral("socket") << false;
}

void TestSessionBus::holdBack()
{
    QFETCH(QByteArray, address);
    QFETCH(QString, runtimeBus);
    QFETCH(bool, heldBack);
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    int listener = -1;
    const QByteArray busPath = runtime.filePath(QStringLiteral("bus")).toUtf8();
    if (runtimeBus == QLatin1String("socket")) {
        listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        QVERIFY(size_t(busPath.size()) < sizeof(sa.sun_path));
        qstrcpy(sa.sun_path, busPath.constData());
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr *>(&sa), sizeof(sa)) == 0);
    } else if (runtimeBus == QLatin1String("file")) {
        QFile file(QString::fromUtf8(busPath));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (runtimeBus.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    if (address == "-")
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    QCOMPARE(SessionBus::offered(), !heldBack);
    QCOMPARE(SessionBus::holdBackAutolaunch(), heldBack);
    const QByteArray after = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (heldBack) {
        // An address where nothing listens: a connection fails at once, and
        // the station still counts the session as one without a bus.
        QVERIFY2(after.startsWith("unix:path=/nonexistent/"), after.constData());
        QVERIFY(!QFile::exists(QString::fromUtf8(after.mid(int(qstrlen("unix:path="))))));
        QVERIFY(!SessionBus::offered());
        QVERIFY(!SessionBus::holdBackAutolaunch()); // once is enough
    } else {
        QCOMPARE(after, address == "-" ? QByteArray() : address);
        QVERIFY(SessionBus::offered());
    }
    if (listener >= 0)
        ::close(listener);
}

void TestSessionBus::aGivenAddressIsLeftAlone()
{
    qunsetenv("XDG_RUNTIME_DIR");
    const QByteArray given("unix:path=/run/user/1000/bus,guid=0123456789abcdef");
    qputenv("DBUS_SESSION_BUS_ADDRESS", given);
    QVERIFY(SessionBus::offered());
    QVERIFY(!SessionBus::holdBackAutolaunch());
    QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), given);
}

QTEST_GUILESS_MAIN(TestSessionBus)
#include "tst_sessionbus.moc"
