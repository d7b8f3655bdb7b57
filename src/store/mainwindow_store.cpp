// MainWindow: start-up load, commits, backups and the history query.
#include "app/mainwindow.h"

void MainWindow::xelConfigLoad() {}
void MainWindow::commitDatabase() {}
void MainWindow::backupDatabase() {}
void MainWindow::histRequest(const QString &) {}
void MainWindow::sltDesrDatabase(const QString &) {}
void MainWindow::sltReReadXelForm(GatewayDesc *) {}
void MainWindow::clearHistory(const QString &) {}
