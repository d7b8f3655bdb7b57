// MainWindow: the XEL-08 synchronisation dialog and its queue.
#include "app/mainwindow.h"

void MainWindow::sltDNMatchXEL(GatewayDesc *) {}
void MainWindow::sltConfrmDlg() {}
