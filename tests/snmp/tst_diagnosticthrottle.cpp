#include <QTest>

#include "snmp/diagnosticthrottle.h"

// The throttle of repeated diagnostics: one line per interval, every occurrence
// accounted for, either written or counted in a later line.
class TestDiagnosticThrottle : public QObject
{
    Q_OBJECT
private slots:
    void sequences_data();
    void sequences();
};

void TestDiagnosticThrottle::sequences_data()
{
    // Occurrence times (ms); what each admit() gives ("w<n>": written with n held
    // back before it, "h": held back); then takeDue at `dueAt` and its result.
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("dueAt");
    QTest::addColumn<int>("due");
    QTest::newRow("first written at once") << QList<int>{0} << QStringLiteral("w0") << 5000 << 0;
    QTest::newRow("flood in one second") << QList<int>{0, 1, 2, 500, 999} << QStringLiteral("w0 h h h h")
                                         << 999 << 0;
    QTest::newRow("flood, tail reported a second on") << QList<int>{0, 1, 2, 500, 999}
                                                       << QStringLiteral("w0 h h h h") << 1000 << 4;
    QTest::newRow("next second carries the count") << QList<int>{0, 10, 20, 1000, 1001, 2500}
                                                   << QStringLiteral("w0 h h w2 h w1") << 9000 << 0;
    QTest::newRow("spaced out: every one written") << QList<int>{0, 1000, 2000, 3000}
                                                   << QStringLiteral("w0 w0 w0 w0") << 9000 << 0;
}

void TestDiagnosticThrottle::sequences()
{
    QFETCH(QList<int>, times);
    QFETCH(QString, expected);
    QFETCH(int, dueAt);
    QFETCH(int, due);
    DiagnosticThrottle throttle(1000);
    QStringList got;
    for (int t : times) {
        quint64 held = 99;
        got << (throttle.admit(t, &held) ? QStringLiteral("w%1").arg(held) : QStringLiteral("h"));
    }
    QCOMPARE(got.join(QLatin1Char(' ')), expected);
    QCOMPARE(throttle.takeDue(dueAt), quint64(due));
    QCOMPARE(throttle.takeDue(dueAt), quint64(0)); // reported once only
}

QTEST_APPLESS_MAIN(TestDiagnosticThrottle)
#include "tst_diagnosticthrottle.moc"
