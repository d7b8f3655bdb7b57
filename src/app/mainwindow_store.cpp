// MainWindow: the store's slots; the work is StoreController's.
#include "app/mainwindow.h"

#include "store/storecontroller.h"

// Only forwards the statement; the store controller runs the query and MainWindow keeps nothing of
// it.
void MainWindow::histRequest(const SqlStatement &query) { m_storeController->histRequest(query); }

// The description is passed through unchanged to the controller's backup.
void MainWindow::sltDesrDatabase(const QString &description) { m_storeController->backupWithDescription(description); }

void MainWindow::sltReReadXelForm(GatewayDesc *desc) { m_storeController->reReadXelForm(desc); }

void MainWindow::clearHistory(const QString &statement) { m_storeController->clearHistory(statement); }
