#include "app/mainwindow.h"

#include <QCloseEvent>
#include <QKeyEvent>

MainWindow::MainWindow(QWidget *parent, const StationPorts &ports)
    : QMainWindow(parent), m_ports(ports)
{
    setWindowTitle(tr("XEL Dozidez"));
}

MainWindow::~MainWindow() = default;

void MainWindow::createXelForm(GatewayDesc *) {}
void MainWindow::connectXelForm(XelForm *) {}
void MainWindow::loadSettings() {}
void MainWindow::sltEnableMail(bool on) { mailEnabled = on; }
void MainWindow::full_quit() {}
void MainWindow::sltGlbSttChng() {}
void MainWindow::viewSetting() {}
void MainWindow::respItemEnter(QTreeWidgetItem *) {}
void MainWindow::collapseTree() {}
void MainWindow::expandThBranch() {}
void MainWindow::on_treeWidget_collapsed(const QModelIndex &) {}
void MainWindow::on_treeWidget_expanded(const QModelIndex &) {}
void MainWindow::iconActivated(QSystemTrayIcon::ActivationReason) {}
void MainWindow::SlotMINMAX() {}
void MainWindow::slotSwitchTree(GatewayDesc *) {}
void MainWindow::slotHistPrint() {}
void MainWindow::viewHistory() {}
void MainWindow::dialogAbout() {}
void MainWindow::changeLanguage() {}
void MainWindow::timerEvent(QTimerEvent *) {}
void MainWindow::keyPressEvent(QKeyEvent *event) { QMainWindow::keyPressEvent(event); }
void MainWindow::closeEvent(QCloseEvent *event) { event->ignore(); hide(); }
