// MainWindow: start-up load, node and XEL-08 rows, commits, backups and the history query.
#include "app/mainwindow.h"

void MainWindow::xelConfigLoad() {}
void MainWindow::commitDatabase() {}
void MainWindow::backupDatabase() {}
void MainWindow::stopDatabaseWriter() { database.stop(); }
void MainWindow::insertGatewayInDatabase(GatewayDesc *) {}
void MainWindow::updateDatabaseRename(GatewayDesc *) {}
void MainWindow::updateDatabaseConfig(GatewayDesc *) {}
void MainWindow::removeGatewayInDatabase(GatewayDesc *) {}
void MainWindow::readXELDatabase(GatewayDesc *, uint) {}
quint32 MainWindow::saveKDTtoDB(GatewayDesc *, quint32 hash) { return hash; }
void MainWindow::clearHistoryBefore(const QDateTime &) {}
void MainWindow::histRequest(const SqlStatement &) {}
void MainWindow::sltDesrDatabase(const QString &) {}
void MainWindow::sltReReadXelForm(GatewayDesc *) {}
void MainWindow::clearHistory(const QString &) {}
