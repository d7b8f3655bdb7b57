// MainWindow: XEL-08 controllers that call in over the TCP link.
#include "app/mainwindow.h"

void MainWindow::newConnection() {}
void MainWindow::newFormReceive(XelForm *) {}
