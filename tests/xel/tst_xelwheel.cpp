// The mouse wheel over the XEL-08 form on a real X display (Xvfb, its window
// manager, the pointer moved and the wheel turned with xdotool): the wheel
// scrolls the Monitoring page and changes no setting that passes under the
// pointer; a field the operator clicked into takes the wheel.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QScrollBar>
#include <QTest>

#include <memory>

#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "forms/wheelguard.h"
#include "stationharness.h"
#include "xel/xelform.h"
#include "xel/xelform_ui.h"

namespace {

// The display the test's own windows show on, started before the application.
StationHarness *g_display = nullptr;

// xdotool's wheel: button 4 up, 5 down, one click a step.
void wheel(int button, int steps = 1)
{
    for (int i = 0; i < steps; ++i)
        g_display->x(QStringLiteral("xdotool"), {QStringLiteral("click"), QString::number(button)});
}

void pointerTo(const QPoint &global)
{
    g_display->x(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

QPoint centreOf(const QWidget *w)
{
    return w->mapToGlobal(w->rect().center());
}

} // namespace

class TestXelWheel : public QObject
{
    Q_OBJECT
private slots:
    void wheelScrollsThePageNotItsFields();
};

// Five wheel steps down with the pointer where the upper temperature threshold
// comes as the page scrolls: the page scrolls, every field keeps its value; a
// field clicked into takes the next step.
void TestXelWheel::wheelScrollsThePageNotItsFields()
{
    GatewayDesc node;
    XelDesc record;
    node.type = GatewayDesc::Xel;
    node.name = QStringLiteral("Shop");
    node.xelDesc = &record;
    XelForm form(&node);
    form.ensureWidgets();
    Ui::XelForm *ui = form.ui();
    ui->spinBoxTempUpr->setValue(40);
    ui->spinBoxTempLwr->setValue(-10);
    ui->spinBoxHumUpr->setValue(80);
    ui->doubleSpinBoxBtrUpr->setValue(14.2);
    ui->comboBox_Tp1->setCurrentIndex(1);
    form.resize(1000, 330); // lower than the page: it scrolls
    form.move(0, 0);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The window manager's placement and focus done, so that the pointer's
    // places below are where the form is.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QScrollBar *bar = ui->scrollArea_tab->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    const auto values = [ui] {
        QStringList v;
        for (QAbstractSpinBox *s : ui->tab->findChildren<QAbstractSpinBox *>())
            v << s->objectName() + QLatin1Char('=') + s->text();
        for (QComboBox *c : ui->tab->findChildren<QComboBox *>())
            v << c->objectName() + QLatin1Char('=') + QString::number(c->currentIndex());
        return v;
    };
    const QStringList before = values();

    // The pointer near the foot of the page's visible part, one wheel step
    // above the threshold: the first step brings the field under it, and the
    // next would turn it.
    QWidget *viewport = ui->scrollArea_tab->viewport();
    const int step = bar->singleStep() * QApplication::wheelScrollLines();
    const QPoint pointer = viewport->mapToGlobal(QPoint(0, viewport->height() - 12));
    const int offset = centreOf(ui->spinBoxTempUpr).y() - pointer.y() - step;
    QVERIFY2(offset >= 0 && offset + 2 * step <= bar->maximum(),
             qPrintable(QStringLiteral("%1 %2 %3").arg(offset).arg(step).arg(bar->maximum())));
    bar->setValue(offset);
    QTRY_COMPARE(centreOf(ui->spinBoxTempUpr).y(), pointer.y() + step);
    pointerTo(QPoint(centreOf(ui->spinBoxTempUpr).x(), pointer.y()));
    int scrolled = bar->value();
    for (int step = 0; step < 5; ++step) {
        wheel(5);
        // Each step scrolls, until the page's end.
        QTRY_VERIFY2_WITH_TIMEOUT(bar->value() > scrolled || scrolled == bar->maximum(),
                                  qPrintable(QStringLiteral("step %1 scrolled nothing").arg(step + 1)), 5000);
        scrolled = bar->value();
    }
    QCOMPARE(values(), before);
    QCOMPARE(ui->spinBoxTempUpr->value(), 40);
    QVERIFY(!ui->spinBoxTempUpr->hasFocus());

    // Clicked into, the field takes the wheel and the page stays.
    ui->scrollArea_tab->ensureWidgetVisible(ui->spinBoxTempUpr);
    QTRY_VERIFY(viewport->rect().contains(ui->spinBoxTempUpr->mapTo(viewport, ui->spinBoxTempUpr->rect().center())));
    pointerTo(centreOf(ui->spinBoxTempUpr));
    g_display->x(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
    const auto where = [ui] {
        const QWidget *focus = QApplication::focusWidget();
        const QWidget *under = QApplication::widgetAt(QCursor::pos());
        return QStringLiteral("focus on %1, pointer at %2,%3 over %4; the field's centre %5,%6; window active %7")
            .arg(focus ? focus->objectName() : QStringLiteral("nothing"))
            .arg(QCursor::pos().x())
            .arg(QCursor::pos().y())
            .arg(under ? under->objectName() : QStringLiteral("nothing"))
            .arg(centreOf(ui->spinBoxTempUpr).x())
            .arg(centreOf(ui->spinBoxTempUpr).y())
            .arg(ui->spinBoxTempUpr->isActiveWindow());
    };
    QTRY_VERIFY2_WITH_TIMEOUT(ui->spinBoxTempUpr->hasFocus(), qPrintable(where()), 5000);
    const int at = bar->value();
    wheel(4);
    QTRY_COMPARE_WITH_TIMEOUT(ui->spinBoxTempUpr->value(), 41, 5000);
    QCOMPARE(bar->value(), at);
    // Over another field the wheel scrolls the page again; neither field changes.
    pointerTo(centreOf(ui->spinBoxHumUpr));
    wheel(at > 0 ? 4 : 5);
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() != at, 5000);
    QCOMPARE(ui->spinBoxHumUpr->value(), 80);
    QCOMPARE(ui->spinBoxTempUpr->value(), 41);
}

int main(int argc, char **argv)
{
    // The test's windows on a display of their own, with a window manager, so
    // that the wheel comes from the window system as the operator's does.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    const QString missing = StationHarness::missingTools();
    std::unique_ptr<StationHarness> display;
    if (missing.isEmpty()) {
        display = std::make_unique<StationHarness>();
        if (!display->startDisplay(false)) {
            qCritical("%s", qPrintable(display->displayError()));
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", display->display().toLocal8Bit());
        g_display = display.get();
    }
    QApplication app(argc, argv);
    if (!g_display) {
        qWarning("missing tools: %s; skipped", qPrintable(missing));
        return 0;
    }
    // As the program's main does.
    WheelGuard::install();
    TestXelWheel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_xelwheel.moc"
