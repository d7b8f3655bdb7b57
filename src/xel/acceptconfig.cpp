#include "xel/acceptconfig.h"

#include <QDebug>

#include "tree/gatewaydesc.h"
#include "ui_acceptconfig.h"
#include "xel/xelform.h"

AcceptConfig::AcceptConfig(XelForm *xelForm, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AcceptConfig)
    , form(xelForm)
    , m_node(xelForm ? xelForm->desc : nullptr)
{
    ui->setupUi(this);
    choicePending = false;
    const QString address = m_node && !m_node->ipaddr.isNull() ? m_node->ipaddr.toString() : QString();
    ui->label_2->setText(tr("The settings in the <XEL Dozidez> software are different from those in the \n ")
                         + QLatin1Char('"') + (form ? form->windowTitle() : QString())
                         + QStringLiteral("   IP=") + address + QLatin1Char('"'));
    connect(ui->pushButton_Refuse, &QPushButton::clicked, this, &AcceptConfig::finishButton2);
}

AcceptConfig::~AcceptConfig()
{
    qDebug() << "~AcceptConfig";
    delete ui;
}

// Take the device's settings into the station.
void AcceptConfig::on_acceptConfigPushButtonUp_2_pressed()
{
    if (m_done)
        return;
    m_done = true;
    choicePending = false;
    if (form)
        form->downloadXelSettings();
    emit signConfrmDlg();
}

// Write the station's settings to the device, once it has shown a known model.
void AcceptConfig::on_acceptConfigPushButtonDown_2_pressed()
{
    if (m_done)
        return;
    m_done = true;
    if (form)
        form->checkXelModel(2);
    emit signConfrmDlg();
}

void AcceptConfig::finishButton2()
{
    choicePending = false;
    close();
}

void AcceptConfig::reject()
{
    QDialog::reject();
    if (m_done)
        return;
    // Dismissed: the device's poll goes on, and the main window moves on to the
    // next waiting node.
    m_done = true;
    choicePending = false;
    if (form)
        form->putOffSync();
    emit signConfrmDlg();
}
