/*
 * Test helpers for window tests: WindowTestFolders moves user settings and the current folder into
 * temporary folders, and DockedDeviceForms builds three device forms from one shared node
 * description, docks them as tabs and deletes the ones still alive when it goes.
 */
#include "windowfixture.h"

#include <QDir>
#include <QHostAddress>
#include <QSettings>
#include <QTest>

#include <utility>

#include "app/mainwindow.h"
#include "core/noderegistry.h"
#include "forms/settingdialog.h"
#include "gateway/gatewayform.h"
#include "snmp/basedevice.h"
#include "history/devicetab.h"
#include "xel/xelform.h"

void WindowTestFolders::enter()
{
    qRegisterMetaType<GatewayDesc *>("GatewayDesc*");
    QVERIFY(m_config.isValid() && m_work.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
    QVERIFY(QDir::setCurrent(m_work.path()));
}

GatewayDesc xelNode(const QString &name, XelDesc *settings)
{
    GatewayDesc node;
    node.type = GatewayDesc::Xel;
    node.name = name;
    node.xelDesc = settings;
    return node;
}

DockedDeviceForms::DockedDeviceForms(MainWindow *window, const QString &name, const QHostAddress &address)
    : window(window)
{
    gateway.type = GatewayDesc::Gateway;
    gateway.name = name;
    gateway.ipaddr = address;
    // The window's registry must hold at least one node, because first() on an empty list is not
    // allowed.
    gateway.parent = window->nodeRegistry().nodes.first();
    // These copies are taken after the shared fields are set, so all three nodes share name,
    // address and parent, and xel then changes only its type and settings.
    sfp = gateway;
    xel = gateway;
    xel.type = GatewayDesc::Xel;
    xel.xelDesc = &xelSettings;
    gatewayTab = new gatewayForm(&gateway);
    sfpTab = new gatewayForm(&sfp);
    sfpTab->setSfpMode();
    xelTab = new XelForm(&xel);
    // QPointer entries become null when a form is deleted elsewhere first, so the destructor
    // deletes only the forms that are still alive.
    for (BaseDevice *form : forms())
        m_made << form;
}

DockedDeviceForms::~DockedDeviceForms()
{
    for (const QPointer<BaseDevice> &form : std::as_const(m_made))
        delete form.data();
}

void DockedDeviceForms::dock()
{
    for (BaseDevice *form : forms()) {
        form->applySettings(window->settingDialog());
        window->deviceTab()->addTab(form, form->desc()->name);
    }
}

QList<BaseDevice *> DockedDeviceForms::forms() const
{
    return {gatewayTab, sfpTab, xelTab};
}
