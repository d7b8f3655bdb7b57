/*
 * Tests the colour table's lookups. It checks the named ARGB constants, then paletteColor over
 * three palettes, passing each table's length (7, 5, 8) alongside it. Last, it checks iconSizeFor,
 * which maps an index to a square size or reports that the index is out of range.
 */
#include <QTest>

#include "gateway/colortable.h"

using namespace ColorTable;

class tst_ColorTable : public QObject
{
    Q_OBJECT
private slots:
    void namedColours();
    void palettes_data();
    void palettes();
    void iconSizes_data();
    void iconSizes();
};

// Exact ARGB values, so a changed constant fails here.
void tst_ColorTable::namedColours()
{
    QCOMPARE(lightGreen, 0xffc6ffc6u);
    QCOMPARE(violet, 0xff9c00ffu);
    QCOMPARE(lightGrey, 0xffcecece);
    QCOMPARE(lightYellow, 0xfffff373u);
    QCOMPARE(darkGreen, 0xff009000u);
    QCOMPARE(gray, 0xffa0a0a4u); // the toolkit's gray, not lightGrey
}

void tst_ColorTable::palettes_data()
{
    QTest::addColumn<int>("palette");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("found");
    QTest::addColumn<quint32>("color");
    // Rows probe each palette's first, last and one-past-last index, plus a negative index.
    QTest::newRow("port 0") << 0 << 0 << true << lightGreen;
    QTest::newRow("port 6") << 0 << 6 << true << lightGrey;
    QTest::newRow("port 7 none") << 0 << 7 << false << 0u;
    QTest::newRow("d-channel 1 is gray") << 1 << 1 << true << gray;
    QTest::newRow("d-channel 4") << 1 << 4 << true << black;
    QTest::newRow("d-channel 5 none") << 1 << 5 << false << 0u;
    QTest::newRow("channel 2 dark green") << 2 << 2 << true << darkGreen;
    QTest::newRow("channel 7 light grey") << 2 << 7 << true << lightGrey;
    QTest::newRow("channel 8 none") << 2 << 8 << false << 0u;
    QTest::newRow("channel -1 none") << 2 << -1 << false << 0u;
}

void tst_ColorTable::palettes()
{
    QFETCH(int, palette);
    QFETCH(int, index);
    QFETCH(bool, found);
    QFETCH(quint32, color);
    // tables[i] and counts[i] belong together; `palette` picks both.
    const quint32 *tables[3] = {portStateColors, dChannelColors, channelStateColors};
    const int counts[3] = {7, 5, 8};
    // Starts at 0, so a miss must leave it untouched to match the 0u the failing rows expect.
    quint32 got = 0;
    QCOMPARE(paletteColor(tables[palette], counts[palette], index, &got), found);
    QCOMPARE(got, color);
}

void tst_ColorTable::iconSizes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("pixels");
    // Index 4 gives 24 by 24; 7 and -1 are outside the table.
    QTest::newRow("0") << 0 << 16;
    QTest::newRow("3") << 3 << 22;
    QTest::newRow("4, the default, is 24") << 4 << 24;
    QTest::newRow("5") << 5 << 28;
    QTest::newRow("6") << 6 << 32;
    QTest::newRow("7 unchanged") << 7 << -1;
    QTest::newRow("-1 unchanged") << -1 << -1;
}

void tst_ColorTable::iconSizes()
{
    QFETCH(int, index);
    QFETCH(int, pixels);
    // Starts at (-1, -1). For an out-of-range index it must stay so and the call must return
    // false, matching QSize(-1, -1).
    QSize size(-1, -1);
    QCOMPARE(iconSizeFor(index, &size), pixels > 0);
    QCOMPARE(size, QSize(pixels, pixels));
}

QTEST_GUILESS_MAIN(tst_ColorTable)
#include "tst_colortable.moc"
