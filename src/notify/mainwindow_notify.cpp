// MainWindow: the event sink, alarm state, trap routing and notifications.
#include "app/mainwindow.h"

void MainWindow::checkConnections(int *) {}
void MainWindow::trap(TrapDesc) {}
void MainWindow::xelEvent(GatewayDesc *) {}
void MainWindow::playAlarm(GatewayDesc *) {}
void MainWindow::stopAlarm(GatewayDesc *) {}
void MainWindow::notAlarm(GatewayDesc *) {}
void MainWindow::modemWork() {}
void MainWindow::confirmAlarm() {}
void MainWindow::muteSound(bool) {}
void MainWindow::onReadyRead() {}
void MainWindow::onAudioReadyRead() {}
void MainWindow::onPCUIReadyRead() {}
void MainWindow::timeoutReadyRead() {}
void MainWindow::changeSettMod() {}
void MainWindow::mailSent(const QString &) {}
void MainWindow::sltStopCommun() {}
