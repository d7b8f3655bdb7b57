// MainWindow: the one-second tick and the settings-change slot.
#include "app/mainwindow.h"

#include <QApplication>
#include <QColor>

#include "gateway/colortable.h"
#include "forms/settingdialog.h"
#include "notify/alarmcentre.h"
#include "snmp/basedevice.h"
#include "history/devicetab.h"
#include "store/schedule.h"
#include "core/gatewaydesc.h"

namespace {
const QRgb kBlinkColor = 0xFA8072;
}

void MainWindow::timerEvent(QTimerEvent *)
{
    // The quit has begun: the store's schedule and the watchdog rest.
    if (m_quitting)
        return;
    // The tick walks its own copy: a box opened by a service below may let the
    // node list change meanwhile.
    const QList<GatewayDesc *> nodes = m_nodeRegistry.nodes;

    QColor phase;
    if (m_blinkOn) {
        m_blinkOn = false;
        phase = QColor(kBlinkColor);
        m_tickFlags |= AlarmCentre::Blinking;
    } else {
        m_blinkOn = true;
        phase = QColor(Qt::black);
    }

    for (GatewayDesc *node : nodes) {
        if (node->type == GatewayDesc::Object || !node->form || node->form->tabIndex() == -1 || !m_deviceTab)
            continue;
        m_deviceTab->setTabColor(m_deviceTab->indexOf(node->form), node->alarmOn ? phase : QColor(Qt::black));
    }

    // The store's commit, clean-up and copies.
    m_storeController->tick(currentTime());

    if (Schedule::countDown(m_lostCheckCountdown)) {
        m_lostCheckCountdown = 20;
        m_tickFlags |= AlarmCentre::LostCheckDue;
    }

    m_alarmCentre->checkConnections(&m_tickFlags);

    // Set only when the other one shows: a new icon every second also put new
    // pictures into the pixmap cache every second, until it was full.
    const int wanted = (m_tickFlags & AlarmCentre::Blinking) ? 1 : 0;
    if (wanted != m_windowIconShown) {
        if (m_windowIcons[wanted].isNull())
            m_windowIcons[wanted] = QIcon(QString::fromLatin1(wanted ? ":/resource/esd1.png" : ":/resource/esd.png"));
        setWindowIcon(m_windowIcons[wanted]);
        m_windowIconShown = wanted;
    }
    m_tickFlags = 0;
}

void MainWindow::sltGlbSttChng()
{
    applyIconSize(m_settingDialog->treeIconSize);
    applyFontSize(m_settingDialog->fontSize);
    for (GatewayDesc *node : std::as_const(m_nodeRegistry.nodes))
        if (node->type != GatewayDesc::Object && node->form)
            node->form->applySettings(m_settingDialog);
    if (m_deviceTab) {
        QFont font = m_deviceTab->font();
        if (m_settingDialog->fontSize > 0)
            font.setPointSize(m_settingDialog->fontSize);
        m_deviceTab->setFont(font);
    }
    m_storeController->settingsChanged(currentTime());
}
