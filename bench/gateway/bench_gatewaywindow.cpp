// Opening a gateway window, repainting all of its lamps, and the memory one open
// window takes. Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "benchprocess.h"
#include "core/gatewaydesc.h"
#include "gateway/gatewayform.h"
#include "gateway/indicator.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QApplication app(argc, argv);
    GatewayDesc node;
    node.type = GatewayDesc::Gateway;
    node.ipaddr = QHostAddress(QStringLiteral("127.0.0.2"));

    // Warm-up: fonts, styles and the resources load once.
    { gatewayForm warm(&node); warm.show(); QCoreApplication::processEvents(); }

    // Windows as the station opens them: pages of one tab area.
    const int windows = 20;
    QTabWidget area;
    area.resize(987, 837);
    area.show();
    QCoreApplication::processEvents();
    QElapsedTimer t;
    double openMs = 0, showMs = 0;
    std::vector<gatewayForm *> open;
    const double before = residentMb();
    for (int i = 0; i < windows; ++i) {
        t.start();
        auto *form = new gatewayForm(&node);
        openMs += t.nsecsElapsed() / 1e6;
        t.start();
        area.setCurrentIndex(area.addTab(form, QStringLiteral("gw%1").arg(i)));
        QCoreApplication::processEvents();
        showMs += t.nsecsElapsed() / 1e6;
        open.push_back(form);
    }
    const double after = residentMb();

    // One more as a window of its own (a detached page) carries its own backing store.
    const double beforeOwn = residentMb();
    auto own = std::make_unique<gatewayForm>(&node);
    own->resize(987, 837);
    own->show();
    QCoreApplication::processEvents();
    const double ownWindowMb = residentMb() - beforeOwn;

    // Full repaint of every lamp: each lamp page in turn is the page on show,
    // every lamp gets a new colour and the page repaints at once.
    gatewayForm *form = open.front();
    area.setCurrentWidget(form);
    QWidget *pages[3] = {form->tab_3, form->tabWidgetPage3, form->tabWidgetPage4};
    const int rounds = 20;
    double paintMs = 0, worstPageMs = 0;
    for (QWidget *page : pages) {
        form->tabDeviceWidget->setCurrentWidget(page);
        QCoreApplication::processEvents();
        double pageMs = 0;
        for (int r = 0; r < rounds; ++r) {
            const QColor colour = (r % 2) ? QColor(Qt::green) : QColor(198, 255, 198);
            for (Indicator *lamp : page->findChildren<Indicator *>())
                lamp->setColor(colour);
            t.start();
            page->repaint();
            pageMs += t.nsecsElapsed() / 1e6;
        }
        paintMs += pageMs / rounds;
        worstPageMs = std::max(worstPageMs, pageMs / rounds);
    }
    std::printf("gateway window: construct %.1f ms, construct+show %.1f ms (mean of %d)\n", openMs / windows,
                (openMs + showMs) / windows, windows);
    std::printf("repaint of all lamps of a page on show: %.2f ms for the largest page, %.2f ms for all three "
                "(mean of %d)\n", worstPageMs, paintMs, rounds);
    std::printf("memory per open window: %.2f MB as a page of the tab area (resident, %d windows), "
                "%.2f MB as a window of its own\n",
                (after - before) / windows, windows, ownWindowMb);
    return 0;
}
