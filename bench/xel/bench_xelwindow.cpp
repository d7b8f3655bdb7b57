// Opening a XEL-08 window and showing it as a page of the tab area, repainting
// its largest page, and the memory one open window takes; also what a form costs
// before it is first shown (the station builds one per XEL-08 at start).
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "benchprocess.h"
#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "xel/xelform.h"
#include "xel/xelform_ui.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;qt.core.qmetaobject.connectslotsbyname=false");
    QApplication app(argc, argv);
    GatewayDesc node;
    node.type = GatewayDesc::Xel;
    node.name = QStringLiteral("bench");
    node.ipaddr = QHostAddress(QStringLiteral("127.0.0.2"));
    XelDesc record;
    node.xelDesc = &record;

    { XelForm warm(&node); warm.show(); QCoreApplication::processEvents(); }

    // Forms that are never shown: what the start-up pays per XEL-08.
    const int hidden = 200;
    QElapsedTimer t;
    std::vector<XelForm *> unshown;
    const double beforeHidden = residentMb();
    t.start();
    for (int i = 0; i < hidden; ++i)
        unshown.push_back(new XelForm(&node));
    const double hiddenMs = t.nsecsElapsed() / 1e6 / hidden;
    const double hiddenMb = (residentMb() - beforeHidden) / hidden;

    const int windows = 20;
    QTabWidget area;
    area.resize(988, 700);
    area.show();
    QCoreApplication::processEvents();
    double openMs = 0, worstOpenMs = 0;
    std::vector<XelForm *> open;
    const double before = residentMb();
    for (int i = 0; i < windows; ++i) {
        t.start();
        auto *form = new XelForm(&node);
        area.setCurrentIndex(area.addTab(form, QStringLiteral("xel%1").arg(i)));
        QCoreApplication::processEvents();
        const double ms = t.nsecsElapsed() / 1e6;
        openMs += ms;
        worstOpenMs = std::max(worstOpenMs, ms);
        open.push_back(form);
    }
    const double after = residentMb();

    // Repaint of each page on show; the largest one is reported.
    XelForm *form = open.front();
    area.setCurrentWidget(form);
    const int rounds = 30;
    double worstPageMs = 0;
    QString worstPage;
    for (int p : {XelForm::MonitoringPage, XelForm::StatisticsPage, XelForm::SettingsPage}) {
        form->setCurrentTab(form->pages().indexOf(p));
        QCoreApplication::processEvents();
        QWidget *page = form->ui()->tabWidget->currentWidget();
        double ms = 0;
        for (int r = 0; r < rounds; ++r) {
            form->setLoopState(r % 4, unsigned(r % 3));
            t.start();
            page->repaint();
            ms += t.nsecsElapsed() / 1e6;
        }
        if (ms / rounds > worstPageMs) {
            worstPageMs = ms / rounds;
            worstPage = page->objectName();
        }
    }
    std::printf("XEL-08 form not yet shown: construct %.3f ms, %.3f MB resident each (%d forms)\n", hiddenMs, hiddenMb,
                hidden);
    std::printf("XEL-08 window opened as a tab: %.1f ms mean, %.1f ms worst (construct, build, show; %d windows)\n",
                openMs / windows, worstOpenMs, windows);
    std::printf("repaint of the largest page (%s): %.2f ms (mean of %d)\n", qPrintable(worstPage), worstPageMs, rounds);
    std::printf("memory per open window as a tab page: %.2f MB resident\n", (after - before) / windows);
    qDeleteAll(unshown);
    return 0;
}
