// MainWindow: the XEL-08 link's slots, kept by name for the forms and dialogs
// that are wired to them; the work is XelLinkController's.
#include "app/mainwindow.h"

#include "xel/xellinkcontroller.h"

void MainWindow::newConnection()
{
    xelLinkController->newConnection();
}

void MainWindow::newFormReceive(XelForm *form)
{
    xelLinkController->newFormReceive(form);
}

void MainWindow::sltDNMatchXEL(GatewayDesc *desc)
{
    xelLinkController->sltDNMatchXEL(desc);
}

void MainWindow::sltConfrmDlg()
{
    xelLinkController->sltConfrmDlg();
}
