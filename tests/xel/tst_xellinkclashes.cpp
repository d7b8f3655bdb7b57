#include <QRegularExpression>
#include <QTest>

#include "xel/xellinkclashes.h"

// Which claims of a linked identity the live log tells of: a clash of two or
// three devices with one identity once, however long they keep taking the link
// from each other; a device calling again from its own address alone, never; a
// clash that has been quiet for a while, again. On a simulated clock.
class tst_XelLinkClashes : public QObject
{
    Q_OBJECT
private slots:
    void toldOncePerClash_data();
    void toldOncePerClash();
    void clashesOverAreForgotten();
};

namespace {
constexpr qint64 kQuietMs = 10000;
} // namespace

// `claims`: "identity@ms held>claim" for each claim, in order, separated by
// semicolons; `told`: the indices of the claims told of.
void tst_XelLinkClashes::toldOncePerClash_data()
{
    QTest::addColumn<QString>("claims");
    QTest::addColumn<QList<int>>("told");

    QTest::newRow("another address: told at once") << "1@0 A>B" << QList<int>{0};
    QStringList twins;
    for (int i = 0; i < 60; ++i)
        twins << QStringLiteral("1@%1 %2").arg(i * 1500).arg(i % 2 ? QStringLiteral("B>A") : QStringLiteral("A>B"));
    QTest::newRow("twins calling every 1.5 s for 90 s: told once") << twins.join(QLatin1Char(';')) << QList<int>{0};
    QStringList three;
    const char *const turns[] = {"A>B", "B>C", "C>A"};
    for (int i = 0; i < 30; ++i)
        three << QStringLiteral("1@%1 %2").arg(i * 700).arg(QLatin1String(turns[i % 3]));
    QTest::newRow("three devices in turn: told once") << three.join(QLatin1Char(';')) << QList<int>{0};
    QTest::newRow("the same address once: a device calling again") << "1@0 A>A" << QList<int>{};
    QTest::newRow("the same address again while recent: two devices behind it")
        << "1@0 A>A; 1@9000 A>A; 1@12000 A>A" << QList<int>{1};
    QTest::newRow("the same address again after a quiet while: calling again")
        << "1@0 A>A; 1@10001 A>A" << QList<int>{};
    QTest::newRow("quiet for a while: told again")
        << "1@0 A>B; 1@1000 B>A; 1@11001 A>B; 1@12000 B>A" << QList<int>{0, 2};
    QTest::newRow("quiet not quite long enough: still the same clash")
        << "1@0 A>B; 1@10000 B>A; 1@20000 A>B" << QList<int>{0};
    QTest::newRow("each identity on its own")
        << "1@0 A>B; 2@100 C>D; 1@200 B>A; 2@300 D>C; 3@400 E>E" << QList<int>{0, 1};
}

void tst_XelLinkClashes::toldOncePerClash()
{
    QFETCH(QString, claims);
    QFETCH(QList<int>, told);
    XelLinkClashes clashes;
    clashes.setQuietMs(kQuietMs);
    QList<int> said;
    const QStringList list = claims.split(QLatin1Char(';'));
    for (int i = 0; i < list.size(); ++i) {
        const QStringList f = list.at(i).trimmed().split(QRegularExpression(QStringLiteral("[@ >]")));
        QCOMPARE(f.size(), 4);
        if (clashes.claim(f.at(0).toULongLong(), f.at(2), f.at(3), f.at(1).toLongLong()))
            said << i;
    }
    QCOMPARE(said, told);
}

// Identities whose clash is over are not kept for ever: after a flood of claims
// of 10,000 identities, one at a time, what is tracked is a few times what
// happened within the quiet time.
void tst_XelLinkClashes::clashesOverAreForgotten()
{
    XelLinkClashes clashes;
    clashes.setQuietMs(kQuietMs);
    int said = 0;
    for (quint64 id = 1; id <= 10000; ++id)
        said += clashes.claim(id, QStringLiteral("A"), QStringLiteral("B"), qint64(id) * 1000) ? 1 : 0;
    QCOMPARE(said, 10000);
    // Eleven identities were claimed within the last 10 s.
    QVERIFY2(clashes.tracked() <= 128, qPrintable(QString::number(clashes.tracked())));
    // A forgotten identity is told of anew, a recent one not.
    QVERIFY(!clashes.claim(10000, QStringLiteral("B"), QStringLiteral("A"), 10000 * 1000 + 500));
    QVERIFY(clashes.claim(1, QStringLiteral("B"), QStringLiteral("A"), 10000 * 1000 + 600));
}

QTEST_GUILESS_MAIN(tst_XelLinkClashes)
#include "tst_xellinkclashes.moc"
