// MainWindow: the XEL-08 link's slots, kept by name for the forms and dialogs
// that are wired to them; the work is XelLinkController's.
#include "app/mainwindow.h"

#include "xel/xellinkcontroller.h"

void MainWindow::newConnection()
{
    m_xelLinkController->newConnection();
}

void MainWindow::newFormReceive(XelForm *form)
{
    m_xelLinkController->newFormReceive(form);
}

void MainWindow::sltDNMatchXEL(GatewayDesc *desc)
{
    m_xelLinkController->sltDNMatchXEL(desc);
}

void MainWindow::sltConfrmDlg()
{
    m_xelLinkController->sltConfrmDlg();
}
