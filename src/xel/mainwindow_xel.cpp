// MainWindow: the XEL-08 synchronisation dialog and its queue.
#include <QDebug>
#include <QWindow>

#include "app/mainwindow.h"
#include "tree/gatewaydesc.h"
#include "xel/acceptconfig.h"
#include "xel/xelform.h"

// One dialog at a time; nodes that report a mismatch meanwhile wait in turn.
void MainWindow::sltDNMatchXEL(GatewayDesc *desc)
{
    if (!desc) {
        qDebug() << "sltDNMatchXEL" << ": desc = 0";
        return;
    }
    // A node already waiting or on screen is not asked about twice.
    if (acceptConfigQueue.contains(desc) || (acceptConfigDialog && acceptConfigDialog->node() == desc))
        return;
    if (acceptConfigDialog) {
        acceptConfigQueue.append(desc);
        return;
    }
    if (!acceptConfigQueue.isEmpty()) {
        acceptConfigQueue.append(desc);
        desc = acceptConfigQueue.takeFirst();
    }
    openAcceptConfig(desc, this);
    // A node whose form is gone does not hold up the ones behind it.
    while (!acceptConfigDialog && !acceptConfigQueue.isEmpty())
        openAcceptConfig(acceptConfigQueue.takeFirst(), this);
}

void MainWindow::sltConfrmDlg()
{
    if (!acceptConfigDialog)
        return;
    AcceptConfig *done = acceptConfigDialog;
    acceptConfigDialog = nullptr;
    done->close();
    // Freed once the button's or key's handling that led here has returned.
    done->deleteLater();
    while (!acceptConfigDialog && !acceptConfigQueue.isEmpty())
        openAcceptConfig(acceptConfigQueue.takeFirst(), nullptr);
}

void MainWindow::openAcceptConfig(GatewayDesc *desc, QWidget *parent)
{
    auto *form = qobject_cast<XelForm *>(desc->form);
    if (!form || !nodeList.contains(desc))
        return;
    form->setWindowTitle(treeController->devicePath(desc));
    auto *dialog = new AcceptConfig(form, parent);
    acceptConfigDialog = dialog;
    connect(dialog, &AcceptConfig::signConfrmDlg, this, &MainWindow::sltConfrmDlg);
    // A node removed while its dialog is shown takes the dialog with it.
    connect(this, &MainWindow::nodeRemoving, dialog, [dialog](GatewayDesc *gone) {
        if (dialog->node() == gone)
            dialog->close();
    });
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Modal to the main window only: the tray icon and its menu stay usable, so
    // that the station can be quit while the question waits. A dialog without a
    // parent widget is tied to the main window as its transient parent.
    dialog->setWindowModality(Qt::WindowModal);
    if (!parent) {
        dialog->winId();
        if (QWindow *own = windowHandle(); own && dialog->windowHandle())
            dialog->windowHandle()->setTransientParent(own);
    }
    dialog->show();
}
