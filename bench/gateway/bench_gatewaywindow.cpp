// Opening a gateway window, repainting all of its lamps, and the memory one open
// window takes. Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTabWidget>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

#include "gateway/gatewayform.h"
#include "gateway/indicator.h"
#include "tree/gatewaydesc.h"

namespace {
double residentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}
} // namespace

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

    const int windows = 20;
    QElapsedTimer t;
    double openMs = 0, showMs = 0;
    std::vector<std::unique_ptr<gatewayForm>> open;
    const double before = residentMb();
    for (int i = 0; i < windows; ++i) {
        t.start();
        auto form = std::make_unique<gatewayForm>(&node);
        openMs += t.nsecsElapsed() / 1e6;
        t.start();
        form->resize(987, 837);
        form->show();
        QCoreApplication::processEvents();
        showMs += t.nsecsElapsed() / 1e6;
        open.push_back(std::move(form));
    }
    const double after = residentMb();

    // Full repaint of every lamp page with every lamp recoloured.
    gatewayForm *form = open.front().get();
    QWidget *pages[3] = {form->tab_3, form->tabWidgetPage3, form->tabWidgetPage4};
    const int rounds = 20;
    double paintMs = 0;
    for (int r = 0; r < rounds; ++r) {
        const QColor colour = (r % 2) ? QColor(Qt::green) : QColor(198, 255, 198);
        for (Indicator *lamp : form->findChildren<Indicator *>())
            lamp->setColor(colour);
        t.start();
        for (QWidget *page : pages) {
            form->tabDeviceWidget->setCurrentWidget(page);
            QImage image(page->size(), QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            page->render(&painter);
        }
        paintMs += t.nsecsElapsed() / 1e6;
    }
    std::printf("gateway window: construct %.1f ms, construct+show %.1f ms (mean of %d)\n", openMs / windows,
                (openMs + showMs) / windows, windows);
    std::printf("repaint of all 1034 lamps (three lamp pages rendered): %.2f ms (mean of %d)\n", paintMs / rounds,
                rounds);
    std::printf("memory per open window: %.2f MB (resident, %d windows)\n", (after - before) / windows, windows);
    return 0;
}
