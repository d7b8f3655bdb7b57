// MainWindow: the slots of events, alarms, trap routing and the notifications,
// handed to the alarm centre.
#include "app/mainwindow.h"

// The node pointer goes on as the sender gave it; whoever keeps it must drop it when nodeRemoving
// announces the node is being freed.
void MainWindow::xelEvent(GatewayDesc *node) { m_alarmCentre->xelEvent(node); }

void MainWindow::playAlarm(GatewayDesc *node) { m_alarmCentre->playAlarm(node); }

void MainWindow::stopAlarm(GatewayDesc *node) { m_alarmCentre->stopAlarm(node); }

void MainWindow::notAlarm(GatewayDesc *node) { m_alarmCentre->notAlarm(node); }

void MainWindow::confirmAlarm() { m_alarmCentre->confirmAlarm(); }

void MainWindow::muteSound(bool on) { m_alarmCentre->muteSound(on); }

void MainWindow::sltStopCommun() { m_alarmCentre->sltStopCommun(); }

// The trap description is taken by value and handed on as it came, with the window adding nothing.
void MainWindow::trap(TrapDesc t) { m_alarmCentre->trap(t); }

void MainWindow::modemWork() { m_alarmCentre->modemWork(); }

void MainWindow::changeSettMod() { m_alarmCentre->changeSettMod(); }

// The mail's result text is passed on unchanged; the window keeps no state of its own about it.
void MainWindow::mailSent(const QString &result) { m_alarmCentre->mailSent(result); }
