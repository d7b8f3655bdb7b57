// MainWindow: the one-second tick and the settings-change slot.
#include "app/mainwindow.h"

#include <QApplication>
#include <QColor>

#include "gateway/colortable.h"
#include "forms/settingdialog.h"
#include "snmp/basedevice.h"
#include "store/devicetab.h"
#include "store/schedule.h"
#include "tree/gatewaydesc.h"

namespace {
const QRgb kBlinkColor = 0xFA8072;
}

void MainWindow::timerEvent(QTimerEvent *)
{
    // The tick walks its own copy: a box opened by a service below may let the
    // node list change meanwhile.
    const QList<GatewayDesc *> nodes = nodeRegistry.nodes;

    QColor phase;
    if (blinkOn) {
        blinkOn = false;
        phase = QColor(kBlinkColor);
        tickFlags |= 2;
    } else {
        blinkOn = true;
        phase = QColor(Qt::black);
    }

    for (GatewayDesc *node : nodes) {
        if (node->type == GatewayDesc::Object || !node->form || node->form->tabIndex == -1 || !deviceTab)
            continue;
        deviceTab->setTabColor(deviceTab->indexOf(node->form), node->alarmOn ? phase : QColor(Qt::black));
    }

    // The store's commit, clean-up and copies.
    storeController->tick(currentTime());

    if (Schedule::countDown(lostCheckCountdown)) {
        lostCheckCountdown = 20;
        tickFlags |= 1;
    }

    alarmCentre->checkConnections(&tickFlags);

    // Set only when the other one shows: a new icon every second also put new
    // pictures into the pixmap cache every second, until it was full.
    const int wanted = (tickFlags & 2) ? 1 : 0;
    if (wanted != windowIconShown) {
        if (windowIcons[wanted].isNull())
            windowIcons[wanted] = QIcon(QString::fromLatin1(wanted ? ":/resource/esd1.png" : ":/resource/esd.png"));
        setWindowIcon(windowIcons[wanted]);
        windowIconShown = wanted;
    }
    tickFlags = 0;
}

void MainWindow::sltGlbSttChng()
{
    applyIconSize(settingDialog->treeIconSize);
    applyFontSize(settingDialog->fontSize);
    for (GatewayDesc *node : std::as_const(nodeRegistry.nodes))
        if (node->type != GatewayDesc::Object && node->form)
            node->form->applySettings(settingDialog);
    if (deviceTab) {
        QFont font = deviceTab->font();
        if (settingDialog->fontSize > 0)
            font.setPointSize(settingDialog->fontSize);
        deviceTab->setFont(font);
    }
    storeController->settingsChanged(currentTime());
}
