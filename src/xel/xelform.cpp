#include "xel/xelform.h"

#include <QDebug>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "tree/gatewaydesc.h"
#include "xel/xeldesc.h"

XelForm::XelForm(GatewayDesc *node, QWidget *parent) : BaseDevice(node, parent)
{
    auto *layout = new QVBoxLayout(this);
    tabWidget = new QTabWidget(this);
    lineEditSettingsObjectName = new QLineEdit(this);
    lineEditSettingsObjectName->setObjectName(QStringLiteral("lineEditSettingsObjectName"));
    lineEditSettingsNetIP = new QLineEdit(this);
    lineEditSettingsNetIP->setObjectName(QStringLiteral("lineEditSettingsNetIP"));
    layout->addWidget(lineEditSettingsObjectName);
    layout->addWidget(lineEditSettingsNetIP);
    layout->addWidget(tabWidget);
    if (node) {
        xelDesc = node->xelDesc;
        lineEditSettingsObjectName->setText(node->name);
    }
}

XelForm::~XelForm()
{
    qDeleteAll(ctsSensors);
}

void XelForm::descriptionWork(const QString &) { qDebug() << "descriptionWork"; }

void XelForm::updateDevice(GatewayDesc *node)
{
    if (!node)
        return;
    titleName = nodePath(node);
    lineEditSettingsObjectName->setText(node->name);
}

void XelForm::setCurrentTab(int index) { tabWidget->setCurrentIndex(index); }
int XelForm::currentTab() { return tabWidget->currentIndex(); }
void XelForm::processSnmpRequestString(int, const QString &, int) {}
void XelForm::applySettings(SettingDialog *) {}
void XelForm::switchTransmit() {}
void XelForm::requestTimedOut() {}
void XelForm::startPolling() {}
void XelForm::showLostConnection() {}
void XelForm::restoreConnection() {}
void XelForm::showEventText() {}

void XelForm::showIpAddress()
{
    lineEditSettingsNetIP->setText(desc && !desc->ipaddr.isNull() ? desc->ipaddr.toString() : QString());
}

void XelForm::writeNewIpAddress()
{
    const QHostAddress address(lineEditSettingsNetIP->text());
    if (address.isNull() || !desc)
        return;
    desc->ipaddr = address;
}

void XelForm::downloadXelSettings() { busy = true; }
