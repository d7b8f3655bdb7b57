// MainWindow: the store's slots; the work is StoreController's.
#include "app/mainwindow.h"

#include "store/storecontroller.h"

void MainWindow::histRequest(const SqlStatement &query) { storeController->histRequest(query); }

void MainWindow::sltDesrDatabase(const QString &description) { storeController->backupWithDescription(description); }

void MainWindow::sltReReadXelForm(GatewayDesc *desc) { storeController->reReadXelForm(desc); }

void MainWindow::clearHistory(const QString &statement) { storeController->clearHistory(statement); }
