// MainWindow: the slots of events, alarms, trap routing and the notifications,
// handed to the alarm centre.
#include "app/mainwindow.h"

void MainWindow::xelEvent(GatewayDesc *node) { alarmCentre->xelEvent(node); }

void MainWindow::playAlarm(GatewayDesc *node) { alarmCentre->playAlarm(node); }

void MainWindow::stopAlarm(GatewayDesc *node) { alarmCentre->stopAlarm(node); }

void MainWindow::notAlarm(GatewayDesc *node) { alarmCentre->notAlarm(node); }

void MainWindow::confirmAlarm() { alarmCentre->confirmAlarm(); }

void MainWindow::muteSound(bool on) { alarmCentre->muteSound(on); }

void MainWindow::sltStopCommun() { alarmCentre->sltStopCommun(); }

void MainWindow::trap(TrapDesc t) { alarmCentre->trap(t); }

void MainWindow::modemWork() { alarmCentre->modemWork(); }

void MainWindow::changeSettMod() { alarmCentre->changeSettMod(); }

void MainWindow::mailSent(const QString &result) { alarmCentre->mailSent(result); }
