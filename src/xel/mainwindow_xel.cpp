// MainWindow: the XEL-08 link's slots.
#include "app/mainwindow.h"

void MainWindow::newConnection() {}
void MainWindow::newFormReceive(XelForm *) {}
void MainWindow::sltDNMatchXEL(GatewayDesc *) {}
void MainWindow::sltConfrmDlg() {}
