/*
 * Places the Settings page's groups and buttons by hand. The constructor records each widget's
 * designed geometry and the Protocols group's designed maximum height once. fit recomputes every
 * placement from those records and the widgets' size hints, not from their current geometry, so a
 * widget returns to its designed size once its contents need less. install creates the object as a
 * child of the page contents, filters that widget's events and fits once; after that, every
 * layout-changing event on the page refits.
 */
#include "xel/xelsettingspage.h"

#include <QGroupBox>
#include <QPushButton>

#include <algorithm>

#include "forms/fittocontents.h"
#include "xel/xelform_ui.h"

namespace {

constexpr int kMargin = 9;
constexpr int kGap = 6;

// The larger of a widget's designed size and what its contents need.
QSize neededSize(const QWidget *w, const QSize &designed)
{
    return designed.expandedTo(w->minimumSizeHint());
}

QSize buttonSize(const QPushButton *button, const QSize &designed)
{
    return designed.expandedTo(button->sizeHint());
}

} // namespace

XelSettingsPageFit::XelSettingsPageFit(Ui::XelForm *ui, QObject *parent)
    : QObject(parent),
      m_ui(ui),
      m_general(ui->groupBox_3->geometry()),
      m_network(ui->groupBox_SettingsNet->geometry()),
      m_authentication(ui->groupBox_SettingsAuthentication->geometry()),
      m_protocols(ui->groupBox_SettingsProtocols->geometry()),
      m_save(ui->pushButton_5->geometry()),
      m_reset(ui->pushButton_6->geometry()),
      m_reboot(ui->pushButton_Reboot->geometry()),
      m_protocolsMaxHeight(ui->groupBox_SettingsProtocols->maximumHeight())
{
}

void XelSettingsPageFit::install(Ui::XelForm *ui)
{
    // The page contents are the parent, so the filter is deleted together with the page it
    // watches.
    auto *fit = new XelSettingsPageFit(ui, ui->scrollContents_Tab2);
    ui->scrollContents_Tab2->installEventFilter(fit);
    fit->fit();
}

bool XelSettingsPageFit::eventFilter(QObject *watched, QEvent *event)
{
    // The page has no layout: a child's changed size hint comes as a layout request.
    if (FitToContents::changesContents(event))
        fit();
    // The event is only observed, never consumed, so the page still handles it.
    return QObject::eventFilter(watched, event);
}

void XelSettingsPageFit::fit()
{
    // setGeometry and setMinimumSize inside fit can raise layout events that this filter sees; the
    // flag stops fit from running again inside itself.
    if (m_fitting)
        return;
    m_fitting = true;
    Ui::XelForm *ui = m_ui;

    // Top: the General group.
    const QSize general = neededSize(ui->groupBox_3, m_general.size());
    int y = m_general.y();
    ui->groupBox_3->setGeometry(QRect(QPoint(m_general.x(), y), general));
    y += general.height() + kGap;

    // Below it, side by side and of one height: Network and Authentication.
    QSize network = neededSize(ui->groupBox_SettingsNet, m_network.size());
    QSize authentication = neededSize(ui->groupBox_SettingsAuthentication, m_authentication.size());
    // The two groups share the taller height: needs of 120 and 150 give both groups 150.
    const int rowHeight = qMax(network.height(), authentication.height());
    network.setHeight(rowHeight);
    authentication.setHeight(rowHeight);
    const int left = m_network.x();
    ui->groupBox_SettingsNet->setGeometry(QRect(QPoint(left, y), network));
    // Authentication keeps its designed x unless Network has grown past it; then it moves to kGap
    // right of Network.
    const int authX = qMax(m_authentication.x(), left + network.width() + kGap);
    ui->groupBox_SettingsAuthentication->setGeometry(QRect(QPoint(authX, y), authentication));
    y += rowHeight + kGap;

    // The Protocols group: as wide as the rows above it at least.
    QSize protocols = m_protocols.size().expandedTo(ui->groupBox_SettingsProtocols->minimumSizeHint());
    // Protocols is at least as wide as General and as the span from Network's left edge to
    // Authentication's right edge.
    protocols.setWidth(std::max({protocols.width(), general.width(), authX + authentication.width() - left}));
    // A widget's size is bounded by its maximum height, so the limit is raised when the contents
    // need more; otherwise the designed limit is kept.
    ui->groupBox_SettingsProtocols->setMaximumHeight(qMax(m_protocolsMaxHeight, protocols.height()));
    ui->groupBox_SettingsProtocols->setGeometry(QRect(QPoint(m_protocols.x(), y), protocols));
    y += protocols.height() + kGap;

    // The buttons' row: Reboot on the left, Save and Reset at the right edge.
    const QSize reboot = buttonSize(ui->pushButton_Reboot, m_reboot.size());
    const QSize reset = buttonSize(ui->pushButton_6, m_reset.size());
    const QSize save = buttonSize(ui->pushButton_5, m_save.size());
    // Protocols' right edge is the line Reset is aligned to, with Save kGap to its left.
    const int right = m_protocols.x() + protocols.width();
    ui->pushButton_Reboot->setGeometry(QRect(QPoint(m_reboot.x(), y), reboot));
    ui->pushButton_6->setGeometry(QRect(QPoint(right - reset.width(), y), reset));
    ui->pushButton_5->setGeometry(QRect(QPoint(right - reset.width() - kGap - save.width(), y), save));
    const int bottom = y + std::max({reboot.height(), reset.height(), save.height()});

    // The page is as wide as the widest of the rows, and as tall as the button row. kMargin is
    // added on the right and at the bottom, so the contents cannot be made smaller than what the
    // widgets occupy.
    const int width = std::max({right, authX + authentication.width(), m_general.x() + general.width()});
    ui->scrollContents_Tab2->setMinimumSize(width + kMargin, bottom + kMargin);
    m_fitting = false;
}
