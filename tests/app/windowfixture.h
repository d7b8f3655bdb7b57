#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include "core/gatewaydesc.h"
#include "core/xeldesc.h"

class BaseDevice;
class MainWindow;
class QHostAddress;
class XelForm;
class gatewayForm;

// A settings folder and a working folder of the test's own: the windows a test
// builds keep their settings, database and log files there, never in the
// user's. A test of the station's windows calls enter() in its initTestCase.
class WindowTestFolders
{
public:
    // Registers the node type that the forms' queued signals carry, points the
    // user's settings at the one folder and makes the other the working folder.
    void enter();

private:
    QTemporaryDir m_config;
    QTemporaryDir m_work;
};

// A XEL-08 node of `name`, on no address and under no other node, that keeps
// its settings in `settings`.
GatewayDesc xelNode(const QString &name, XelDesc *settings);

// The three device forms the operator docks as tabs of the main window: a
// gateway, a gateway in SFP mode and a XEL-08, each on a node of `name` at
// `address` under the window's first node. The forms are made with it and
// deleted with it: declare it after the window.
struct DockedDeviceForms
{
    DockedDeviceForms(MainWindow *window, const QString &name, const QHostAddress &address);
    ~DockedDeviceForms();
    DockedDeviceForms(const DockedDeviceForms &) = delete;
    DockedDeviceForms &operator=(const DockedDeviceForms &) = delete;

    // Each form takes the window's settings and is added as a tab, named after
    // its node, as the tree opens a device.
    void dock();
    QList<BaseDevice *> forms() const;

    MainWindow *window;
    GatewayDesc gateway;
    GatewayDesc sfp;
    GatewayDesc xel;
    XelDesc xelSettings;
    gatewayForm *gatewayTab = nullptr;
    gatewayForm *sfpTab = nullptr;
    XelForm *xelTab = nullptr;

private:
    QList<QPointer<BaseDevice>> m_made;
};
