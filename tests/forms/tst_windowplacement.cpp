// Where a device window of its own goes on a screen (window-less).
#include <QTest>

#include "forms/windowplacement.h"

class tst_WindowPlacement : public QObject
{
    Q_OBJECT
private slots:
    void fit_data();
    void fit();
};

void tst_WindowPlacement::fit_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("least");
    QTest::addColumn<QRect>("placed");
    // A free area below a top panel and beside a left one, as a desktop has.
    const QRect screen(40, 30, 1880, 1020);
    QTest::newRow("inside stays") << QRect(100, 200, 800, 600) << screen << QSize() << QRect(100, 200, 800, 600);
    QTest::newRow("exactly the area") << screen << screen << QSize() << screen;
    QTest::newRow("title bar above the top") << QRect(300, 0, 800, 600) << screen << QSize() << QRect(300, 30, 800, 600);
    QTest::newRow("far above and left") << QRect(-5000, -5000, 800, 600) << screen << QSize() << QRect(40, 30, 800, 600);
    QTest::newRow("over the right edge") << QRect(1500, 100, 800, 600) << screen << QSize() << QRect(1120, 100, 800, 600);
    QTest::newRow("over the bottom edge") << QRect(100, 900, 800, 600) << screen << QSize() << QRect(100, 450, 800, 600);
    QTest::newRow("far below and right") << QRect(9000, 9000, 800, 600) << screen << QSize() << QRect(1120, 450, 800, 600);
    QTest::newRow("wider and higher than the area") << QRect(0, 0, 4000, 3000) << screen << QSize(900, 500) << screen;
    QTest::newRow("higher than the area, off the bottom")
        << QRect(500, 800, 600, 2000) << screen << QSize(300, 300) << QRect(500, 30, 600, 1020);
    // Its least size is larger than the area: the title bar stays reachable.
    QTest::newRow("least larger than the area")
        << QRect(-300, -200, 2500, 1500) << screen << QSize(2000, 1200) << QRect(40, 30, 2000, 1200);
    QTest::newRow("least larger, far right") << QRect(3000, 2000, 2500, 1500) << screen << QSize(2000, 1200)
                                             << QRect(40, 30, 2000, 1200);
    // A second screen to the left of the first, with negative coordinates.
    QTest::newRow("screen left of the first") << QRect(100, 100, 800, 600) << QRect(-1280, 0, 1280, 984) << QSize()
                                              << QRect(-800, 100, 800, 600);
    QTest::newRow("no screen leaves it") << QRect(-50, -50, 800, 600) << QRect() << QSize() << QRect(-50, -50, 800, 600);
}

void tst_WindowPlacement::fit()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QSize, least);
    QFETCH(QRect, placed);
    const QRect fitted = WindowPlacement::fit(frame, available, least);
    QCOMPARE(fitted, placed);
    if (available.isValid() && least.width() <= available.width() && least.height() <= available.height())
        QVERIFY(available.contains(fitted));
}

QTEST_APPLESS_MAIN(tst_WindowPlacement)
#include "tst_windowplacement.moc"
